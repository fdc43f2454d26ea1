// Pictures of a partition: the SVG is XML with a line for every node,
// the PNG decodes to the size asked for, and the cross example's picture
// is the golden one pixel for pixel, from a compile and from its tree
// file alike.
#include <expat.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "src/model.h"
#include "src/treecheck.h"
#include "tests/core/support.h"
#include "tests/tree/tree_support.h"
#include "tools/draw/picture.h"
#include "tools/draw/png.h"
#include "tools/draw/raster.h"
#include "tools/draw/svg.h"

using namespace orvantis::test;
namespace draw = orvantis::draw;

namespace {

// The compiled model lives in globals, so each test starts with a reset to keep an earlier test's
// tree out of its picture.
class Draw : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

// Pixels lie row by row, three bytes each. A failed decode leaves the size at 0 by 0, which the
// tests' size checks then report.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Decodes PNG bytes to 8-bit RGB with libpng; empty on failure.
Decoded DecodePng(const std::string& bytes)
{
    Decoded out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified API wants the structure zeroed and its version set before the read
    // begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return out;
    // Has to precede PNG_IMAGE_SIZE, which works out the buffer from the format: 240 by 160 in RGB
    // takes 115200 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. libpng releases its own read state on success
    // and on failure, so neither return needs a cleanup call.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    return out;
}

// Rasterises the picture and encodes it. An encoding error is recorded without stopping, since a
// fatal gtest assertion cannot be used in a function that returns a value.
std::string Png(const draw::Picture& picture)
{
    std::string error;
    std::vector<unsigned char> bytes = draw::EncodePng(draw::Rasterise(picture), error);
    EXPECT_EQ(error, "");
    return std::string(bytes.begin(), bytes.end());
}

struct SvgCount {
    std::string root;
    std::string width, height;
    int lines = 0;
};

// Expat calls this for each opening tag, with `data` being the SvgCount set as user data. The root
// name is empty only at the first element, so a nested element's width or height never replaces
// the root's.
void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* count = static_cast<SvgCount*>(data);
    if (count->root.empty()) {
        count->root = name;
        // Names and values alternate in one array that ends in null, hence the step of two.
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            if (std::strcmp(attributes[i], "width") == 0)
                count->width = attributes[i + 1];
            if (std::strcmp(attributes[i], "height") == 0)
                count->height = attributes[i + 1];
        }
    }
    if (std::strcmp(name, "line") == 0)
        count->lines++;
}

void OnEnd(void*, const XML_Char*) {}

TEST_F(Draw, SvgIsXmlWithALineForEveryNode)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("tests/data/freedoom/freedoom1-E2M8-full.lin"))), nullptr);
    draw::PictureOptions options;
    options.width = 640;
    options.height = 480;
    std::string svg = draw::FormatSvg(draw::DrawPartition(options));
    SvgCount count;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    // The final 1 marks this as the last of the input, so an element left unclosed is an error
    // too.
    bool parsed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    EXPECT_TRUE(parsed) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                        << XML_GetCurrentLineNumber(parser);
    // Freed only after the expectation above, whose message still queries the parser.
    XML_ParserFree(parser);
    EXPECT_EQ(count.root, "svg");
    EXPECT_EQ(count.width, "640");
    EXPECT_EQ(count.height, "480");
    // A lower bound, because the picture also has strokes that belong to no node, such as the
    // frame.
    EXPECT_GE(count.lines, NumCompiledLinesegs);
}

TEST_F(Draw, PngDecodesToTheSizeAskedFor)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/room.lin"))), nullptr);
    draw::PictureOptions options;
    options.width = 301;
    options.height = 77;
    Decoded asked = DecodePng(Png(draw::DrawPartition(options)));
    EXPECT_EQ(asked.width, 301);
    EXPECT_EQ(asked.height, 77);
    // A width alone keeps the bounds' aspect: the room is 100 by 80 units
    // (101 by 81 with the unit the mapping adds).
    options.height = 0;
    Decoded width_only = DecodePng(Png(draw::DrawPartition(options)));
    EXPECT_EQ(width_only.width, 301);
    // 301 * 81 / 101 is about 241.4, which gives 241 rows.
    EXPECT_EQ(width_only.height, 241);
    options.width = 1;
    options.height = 1;
    EXPECT_EQ(DecodePng(Png(draw::DrawPartition(options))).width, 1);
}

TEST_F(Draw, DepthLimitLeavesOutTheDeeperSplitters)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    draw::PictureOptions options;
    // Counted before the limit is set, so this is the full picture: 4 frame strokes, 3 splitters
    // and 3 pieces. Depth 1 keeps only the root's splitter, giving 4 + 1 + 3 = 8.
    size_t all = draw::DrawPartition(options).strokes.size();
    options.max_depth = 1;
    // The frame, the root's splitter and the three pieces.
    EXPECT_EQ(draw::DrawPartition(options).strokes.size(), 8u);
    EXPECT_EQ(all, 10u);
}

// The golden picture: the cross at 240 by 160.
Decoded CrossPicture()
{
    draw::PictureOptions options;
    options.width = 240;
    options.height = 160;
    return DecodePng(Png(draw::DrawPartition(options)));
}

TEST_F(Draw, CrossMatchesTheGoldenPictureFromItsCompileAndItsTreeFile)
{
    Decoded golden = DecodePng(ReadFile(SourcePath("tests/tree/golden/cross.png")));
    // Stops here if the golden file fails to decode; otherwise empty pixels could match an equally
    // empty picture.
    ASSERT_EQ(golden.width, 240);
    ASSERT_EQ(golden.height, 160);

    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    Decoded compiled = CrossPicture();
    EXPECT_TRUE(compiled.rgb == golden.rgb);

    // Drops the compile, so the second picture can only come from the tree file placed below.
    ResetModel();
    ReadTree tree(ReadFile(SourcePath("examples/cross.txt")));
    CheckTreeStructure(&tree.file);
    ASSERT_EQ(PlaceBSPTree(&tree.file), 1);
    Decoded read_back = CrossPicture();
    EXPECT_TRUE(read_back.rgb == golden.rgb);
}

}  // namespace
