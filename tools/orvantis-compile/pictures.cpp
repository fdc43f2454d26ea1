/*
 * Checks the picture names against the tree's input and output, and draws the compiled tree into
 * them. SavePictures needs the finished tree in the pool; it draws one Picture and saves it in
 * each format asked for, SVG first, stopping at the first failure.
 */
#include "tools/orvantis-compile/pictures.h"

#include <cstdio>
#include <string>

#include "tools/common/printable.h"
#include "tools/draw/picture.h"
#include "tools/draw/save.h"
#include "tools/orvantis-compile/messages.h"
#include "tools/common/same_file.h"

namespace orvantis::compile {

namespace {

// Holds a reference to the path, so the Options must outlive it.
struct Request {
    const std::string& path;
    draw::PictureFormat format;
};

}  // namespace

int CheckPictureNames(const Options& options)
{
    for (const std::string* path : {&options.svg, &options.png}) {
        if (path->empty())
            continue;
        if (*path == options.output)
            return UsageError("the picture " + cli::Printable(*path) + " is the output file");
        // Standard input has no file name to compare; "-" would be taken as a path.
        if (options.input != kStandardStream && cli::SameFile(options.input, *path))
            return UsageError("the picture " + cli::Printable(*path) + " is the input file");
    }
    return -1;
}

int SavePictures(const Options& options)
{
    if (options.svg.empty() && options.png.empty())
        return kWritten;
    // The same picture as orvantis-tree draw gives at its default size.
    const draw::Picture picture = draw::DrawPartition(draw::PictureOptions{});
    const Request requests[] = {{options.svg, draw::PictureFormat::Svg}, {options.png, draw::PictureFormat::Png}};
    for (const Request& request : requests) {
        if (request.path.empty())
            continue;
        const std::string reason = draw::SavePicture(request.path, picture, request.format);
        // An empty reason means saved. When the SVG fails, the PNG is not tried.
        if (!reason.empty()) {
            std::fputs("Failed to write picture\n", stderr);
            PrintReason(cli::Printable(request.path), reason);
            return kSaveFailed;
        }
    }
    return kWritten;
}

}  // namespace orvantis::compile
