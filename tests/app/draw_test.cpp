// Drawing on the platform core: the lines the display issues, with their
// pens and device points, and the pixels that reach the window.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/frontend.h"
#include "src/compiler.h"
#include "src/display.h"
#include "src/model.h"
#include "tests/app/app_support.h"

namespace plat = orvantis::platform;

namespace {

constexpr std::uint32_t black_pixel = 0x000000;
constexpr std::uint32_t white_pixel = 0xffffff;

struct Pen {
    int style;
    int width;
    COLORREF colour;
    bool operator==(const Pen& o) const { return style == o.style && width == o.width && colour == o.colour; }
};

std::ostream& operator<<(std::ostream& os, const Pen& p)
{
    return os << (p.style == PS_DOT ? "dot " : "solid ") << p.width << " " << std::hex << p.colour << std::dec;
}

const Pen stock_black{PS_SOLID, 0, RGB(0, 0, 0)};
const Pen red{PS_SOLID, 0, RGB(255, 0, 0)};
const Pen wide_cyan{PS_SOLID, 10, RGB(0, 255, 255)};
const Pen grey_dots{PS_DOT, 0, RGB(192, 192, 192)};
const Pen white{PS_SOLID, 0, RGB(255, 255, 255)};
const Pen green_dots{PS_DOT, 0, RGB(0, 255, 0)};
const Pen black_dots{PS_DOT, 0, RGB(0, 0, 0)};

struct PenRun {
    Pen pen;
    size_t lines;
    bool operator==(const PenRun& o) const { return pen == o.pen && lines == o.lines; }
};

std::ostream& operator<<(std::ostream& os, const PenRun& r) { return os << r.lines << " x " << r.pen; }

std::vector<PenRun> Runs(const std::vector<plat::LineRecord>& lines)
{
    std::vector<PenRun> runs;
    for (const plat::LineRecord& l : lines) {
        const Pen pen{l.style, l.width, l.colour};
        if (runs.empty() || !(runs.back().pen == pen))
            runs.push_back({pen, 0});
        runs.back().lines++;
    }
    return runs;
}

// A line by its logical end points.
struct Ends {
    int x0, y0, x1, y1;
    bool operator==(const Ends& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

std::ostream& operator<<(std::ostream& os, const Ends& e)
{
    return os << "(" << e.x0 << "," << e.y0 << ")-(" << e.x1 << "," << e.y1 << ")";
}

Ends LogicalEnds(const plat::LineRecord& l) { return {l.from.x, l.from.y, l.to.x, l.to.y}; }

void Paint()
{
    HDC hdc = GetDC(hwndApp);
    AppPaint(hwndApp, hdc);
    ReleaseDC(hwndApp, hdc);
}

// Every client pixel is black where `is_black` says so and white elsewhere.
void ExpectPicture(const std::function<bool(int, int)>& is_black)
{
    const plat::PixelView view = plat::client_pixels(hwndApp);
    ASSERT_EQ(view.width, Width);
    ASSERT_EQ(view.height, Height);
    int wrong = 0;
    for (int y = 0; y < view.height; y++) {
        for (int x = 0; x < view.width; x++) {
            const std::uint32_t want = is_black(x, y) ? black_pixel : white_pixel;
            const std::uint32_t got = view.pixels[y * view.width + x];
            if (got != want && wrong++ < 10)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << got << ", expected " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartApplication()); }
};

// Bounds x 0..99 and y 0..49 on a 300 by 200 surface; zero-length
// segments show exactly where single points land.
TEST_F(Drawing, ViewMappingPlacesTheExamplePoints)
{
    plat::resize_client(hwndApp, 300, 200);
    ASSERT_EQ(Width, 300);
    ASSERT_EQ(Height, 200);
    const double points[][2] = {{0, 0}, {50, 25}, {100, 50}};
    for (int i = 0; i < 3; i++) {
        pvertexlist[i] = {points[i][0], points[i][1]};
        plineseglist[i] = LINESEG_TYPE{};
        plineseglist[i].startvertex = plineseglist[i].endvertex = i;
        plineseglist[i].tend = 1.0;
    }
    numlinesegs = 3;
    lineListMinX = 0;
    lineListMaxX = 99;
    lineListMinY = 0;
    lineListMaxY = 49;

    GdiRecord gdi;
    Paint();
    const std::int64_t device[][2] = {{15, 190}, {150, 100}, {285, 10}};
    ASSERT_EQ(gdi.pictures[0].size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gdi.pictures[0][i].device_from.x, device[i][0]) << "point " << i;
        EXPECT_EQ(gdi.pictures[0][i].device_from.y, device[i][1]) << "point " << i;
    }
    ExpectPicture([&](int x, int y) {
        for (const auto& d : device)
            if (x == d[0] && y == d[1])
                return true;
        return false;
    });
    plat::resize_client(hwndApp, 342, 296);
}

// The room's walls land 5% inside the client area; the free-standing
// wall at x = 50 between y = 20 and 40.
TEST_F(Drawing, LoadedRoomShowsItsWalls)
{
    ASSERT_TRUE(LoadLineList("examples/room.lin"));
    Paint();
    const int left = 17, right = 321, bottom = 281, top = 18;
    ExpectPicture([&](int x, int y) {
        const bool across = x >= left && x <= right && (y == top || y == bottom);
        const bool up = y >= top && y <= bottom && (x == left || x == right);
        const bool inner = x == 169 && y >= 84 && y <= 150;
        return across || up || inner;
    });
}

struct Operation {
    const char* name;
    std::function<void()> run;
};

// The clip frame's bounds of the worked example: x 0..100, y 0..50, a
// root at x = 50 and its front child at y = 20.
class StepView : public Drawing {
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        ASSERT_TRUE(LoadLineList("tests/scenarios/clip-example.lin"));
    }

    // The compiled tree, and a list that holds its root alone.
    void CompileWithoutSteps()
    {
        root = CompileTree(0);
        ASSERT_NE(root, nullptr);
        rootAlone = *root;
        rootAlone.pnextlineseg = nullptr;
        SingleStep = 0;
    }

    LINESEG_TYPE* root = nullptr;
    LINESEG_TYPE rootAlone{};
};

TEST_F(StepView, SevenPensInOrderAndTheClippedLines)
{
    GdiRecord gdi;
    ASSERT_NE(CompileTree(1), nullptr);
    ASSERT_EQ(gdi.copies, 2) << "one picture a step";

    // Compiled pool, the list, the splitter, clipped lines of the tree,
    // the tree's pieces twice, the splitter's clipped line.
    const std::vector<PenRun> first = {{stock_black, 2}, {red, 2}, {wide_cyan, 1}, {grey_dots, 3},
                                       {white, 5},       {green_dots, 5}, {black_dots, 1}};
    const std::vector<PenRun> second = {{stock_black, 2}, {red, 1}, {wide_cyan, 1}, {grey_dots, 4},
                                        {white, 6},       {green_dots, 6}, {black_dots, 1}};
    EXPECT_EQ(Runs(gdi.pictures[0]), first);
    EXPECT_EQ(Runs(gdi.pictures[1]), second);

    // The frame's sides run corner to corner; its top and bottom are not
    // drawn. The root spans the frame; the child runs from the root to
    // the right side.
    const std::vector<plat::LineRecord>& step = gdi.pictures[1];
    ASSERT_EQ(step.size(), 21u);
    const Ends clipped[] = {{-5, -2, -5, 53}, {105, 53, 105, -2}, {50, -2, 50, 53}, {50, 20, 105, 20}};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(LogicalEnds(step[4 + i]), clipped[i]) << "clipped line " << i;
    EXPECT_EQ(LogicalEnds(step.back()), (Ends{50, 20, 105, 20}));
}

// After every drawing operation the surface is back in its plain
// mapping with the pen that was selected before it.
TEST_F(StepView, OperationsLeaveThePlainMappingAndThePreviousPen)
{
    ASSERT_NO_FATAL_FAILURE(CompileWithoutSteps());
    const Operation operations[] = {
        {"AppPaint", [] { Paint(); }},
        {"step view", [&] { EXPECT_EQ(ShowSingleStepTree(&rootAlone, root, &ClipTop), 1); }},
        {"DisplayTree", [] { DisplayTree(&ClipTop); }},
        {"DrawAllSplitters", [] { DrawAllSplitters(&ClipTop, &ClipTop); }},
        {"DrawBSPClippedLine", [&] { DrawBSPClippedLine(root, &ClipTop); }},
    };
    for (const auto& op : operations) {
        HPEN mine = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
        HGDIOBJ before = SelectObject(hdcDraw, mine);
        op.run();

        GdiRecord gdi;
        MoveToEx(hdcDraw, 3, 4, nullptr);
        LineTo(hdcDraw, 8, 4);
        ASSERT_EQ(gdi.pictures[0].size(), 1u) << op.name;
        const plat::LineRecord& probe = gdi.pictures[0][0];
        EXPECT_EQ(probe.colour, RGB(1, 2, 3)) << op.name;
        EXPECT_EQ(probe.device_from.x, 3) << op.name;
        EXPECT_EQ(probe.device_from.y, 4) << op.name;
        EXPECT_EQ(probe.device_to.x, 8) << op.name;
        EXPECT_EQ(probe.device_to.y, 4) << op.name;
        EXPECT_EQ(SelectObject(hdcDraw, before), (HGDIOBJ)mine) << op.name;
        DeleteObject(mine);
    }
}

// Bounds that enclose nothing, as a failed load leaves them while the
// previous list's segments are still counted: a white picture only.
TEST_F(StepView, BoundsWithoutABoxDrawNothing)
{
    ASSERT_NO_FATAL_FAILURE(CompileWithoutSteps());
    ASSERT_GT(numlinesegs, 0);
    const Operation operations[] = {
        {"AppPaint", [] { Paint(); }},
        {"step view", [&] { ShowSingleStepTree(&rootAlone, root, &ClipTop); }},
    };
    const int bounds[][4] = {{INT_MAX, INT_MIN, INT_MAX, INT_MIN}, {0, 100, 10, 9}, {1, 0, 0, 50}};
    for (const auto& b : bounds) {
        for (const auto& op : operations) {
            lineListMinX = b[0];
            lineListMaxX = b[1];
            lineListMinY = b[2];
            lineListMaxY = b[3];
            GdiRecord gdi;
            op.run();
            EXPECT_EQ(gdi.copies, 1) << op.name;
            EXPECT_TRUE(gdi.pictures[0].empty()) << op.name << " with bounds " << b[0] << ".." << b[1] << ", "
                                                 << b[2] << ".." << b[3];
            ExpectPicture([](int, int) { return false; });
        }
    }
}

} // namespace
