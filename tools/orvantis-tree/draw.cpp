// draw [--size W[xH]] [--depth N] TREE OUT.svg|OUT.png: a picture of the
// tree's partition.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/treecheck.h"
#include "tools/common/printable.h"
#include "tools/common/same_file.h"
#include "tools/draw/picture.h"
#include "tools/draw/save.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/orvantis-tree/files.h"
#include "tools/orvantis-tree/usage.h"

namespace orvantis::tree {

namespace {

// A whole number from 1 to limit, all of text.
bool ParseCount(const std::string& text, long limit, int& value)
{
    // Digits alone pass, so a sign or a space is refused. At most nine of them, leading zeros
    // included, keep the value within a 32-bit long: 0000000001 fails although it is 1.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < 1 || v > limit)
        return false;
    // Written on success alone, so a refused text leaves the caller's value as it was.
    value = static_cast<int>(v);
    return true;
}

// Returns "" or the message for the user. 800x600 is cut at index 3 into 800 and 600; 800 sets the
// width and leaves options.height untouched; 800x fails because its second half is empty, and
// 1x2x3 because 2x3 is no count.
std::string ParseSize(const std::string& text, draw::PictureOptions& options)
{
    std::size_t x = text.find('x');
    bool ok = x == std::string::npos ? ParseCount(text, draw::kMaxPictureSide, options.width)
                                     : ParseCount(text.substr(0, x), draw::kMaxPictureSide, options.width) &&
                                           ParseCount(text.substr(x + 1), draw::kMaxPictureSide, options.height);
    if (!ok)
        return "--size takes W or WxH, each from 1 to " + std::to_string(draw::kMaxPictureSide);
    return "";
}

}  // namespace

int RunDraw(int argc, char** argv)
{
    static const option kOptions[] = {
        {"size", required_argument, nullptr, 's'}, {"depth", required_argument, nullptr, 'd'}, {nullptr, 0, nullptr, 0}};
    draw::PictureOptions options;
    std::vector<const char*> operands;
    int code = ParseOptions(
        argc, argv, kOptions,
        [&](int option, const char* value) -> std::string {
            if (option == 's')
                return ParseSize(value, options);
            // ParseCount stops at nine digits, so this limit is never what refuses a depth.
            if (!ParseCount(value, 1000000000, options.max_depth))
                return "--depth takes a whole number from 1";
            return "";
        },
        operands);
    if (code >= 0)
        return code;
    if (operands.size() != 2)
        return UsageError("draw takes a tree file and a picture to write");
    const char* output = operands[1];
    const draw::PictureFormat format = draw::FormatOfPath(output);
    if (format == draw::PictureFormat::Unknown)
        return UsageError("the picture's name must end in .svg or .png");
    // Done before the picture is saved, since saving over the tree file would destroy the input.
    if (cli::SameFile(operands[0], output))
        return UsageError("the picture would replace the tree file");

    TreeFile tree;
    // A result of -1 means a sound tree; otherwise ReadSound has already printed why, and its code
    // is the exit status.
    if ((code = tree.ReadSound(operands[0])) >= 0)
        return code;
    // DrawPartition is passed the options but no tree, so the tree has to be placed before it is
    // called.
    if (!PlaceBSPTree(&tree.file()))
        return kUnreadable;
    std::string reason = draw::SavePicture(output, draw::DrawPartition(options), format);
    if (!reason.empty()) {
        std::string name = cli::Printable(output);
        std::fprintf(stderr, "Failed to write picture\n%s: %s\n", name.c_str(), reason.c_str());
        return kSaveFailed;
    }
    return kGood;
}

}  // namespace orvantis::tree
