// The window-free parts of drawing: the view mapping's values and the
// interval of a splitter's line clipped to its region.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "src/compiler.h"
#include "src/display.h"
#include "src/linetest.h"
#include "src/model.h"
#include "src/view.h"
#include "tests/app/app_support.h"

namespace {

struct MappingCase {
    int minX, maxX, minY, maxY;
    int width, height;
    std::array<int, 8> expected; // window ext, viewport ext, viewport org, window org
};

std::array<int, 8> Fields(const VIEWMAPPING_TYPE& m)
{
    return {m.windowExtX, m.windowExtY, m.viewportExtX, m.viewportExtY,
            m.viewportOrgX, m.viewportOrgY, m.windowOrgX, m.windowOrgY};
}

void SetBounds(int minX, int maxX, int minY, int maxY)
{
    lineListMinX = minX;
    lineListMaxX = maxX;
    lineListMinY = minY;
    lineListMaxY = maxY;
}

TEST(ViewMapping, Values)
{
    const MappingCase cases[] = {
        {0, 99, 0, 49, 300, 200, {100, 50, 270, -180, 15, 190, 0, 0}},
        // the headless client area, with the room's bounds
        {0, 100, -20, 60, 342, 296, {101, 81, 307, -266, 17, 281, 0, -20}},
        // one whole-number x and y: extents of 1, never 0
        {5, 5, -7, -7, 342, 296, {1, 1, 307, -266, 17, 281, 5, -7}},
        // every division truncates toward zero
        {0, 9, 0, 9, 19, 19, {10, 10, 17, -17, 0, 18, 0, 0}},
        // minimised
        {0, 99, 0, 49, 0, 0, {100, 50, 0, 0, 0, 0, 0, 0}},
        // the widest bounds the model accepts
        {-1000000000, 1000000000, -1000000000, 1000000000, 342, 296,
         {2000000001, 2000000001, 307, -266, 17, 281, -1000000000, -1000000000}},
    };
    for (const MappingCase& c : cases) {
        SetBounds(c.minX, c.maxX, c.minY, c.maxY);
        VIEWMAPPING_TYPE map;
        ComputeViewMapping(c.width, c.height, &map);
        EXPECT_EQ(Fields(map), c.expected) << "bounds " << c.minX << ".." << c.maxX << ", " << c.minY << ".."
                                          << c.maxY << " on " << c.width << "x" << c.height;
    }
}

TEST(ViewMapping, BoundsOfAFailedLoadDescribeNoBox)
{
    // What the reader leaves when a file has no vertex: a 32-bit extent
    // would wrap round to 2 here.
    SetBounds(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    VIEWMAPPING_TYPE map;
    ComputeViewMapping(342, 296, &map);
    EXPECT_LE(map.windowExtX, 0);
    EXPECT_LE(map.windowExtY, 0);
}

// A tree of records over a small vertex pool of its own.
class ClipWalk : public ::testing::Test {
protected:
    VERTEX_TYPE vertices[16] = {};
    LINESEG_TYPE records[12] = {};
    VERTEX_TYPE* savedPool = nullptr;

    void SetUp() override
    {
        savedPool = pvertexlist;
        pvertexlist = vertices;
    }
    void TearDown() override { pvertexlist = savedPool; }

    LINESEG_TYPE* Record(int i, int from, int to)
    {
        LINESEG_TYPE* p = &records[i];
        p->startvertex = from;
        p->endvertex = to;
        p->tstart = 0.0;
        p->tend = 1.0;
        return p;
    }
};

struct Interval {
    int bounded;
    double start, end;
};

Interval Clip(const LINESEG_TYPE* pSplit, const LINESEG_TYPE* pTree)
{
    Interval r;
    r.bounded = ClipSplitterLine(pSplit, pTree, &r.start, &r.end);
    return r;
}

// Bounds x 0..100, y 0..50: a frame of four clip segments over a root at
// x = 50 with a front child at y = 20.
TEST_F(ClipWalk, FrameRootAndFrontChild)
{
    vertices[0] = {-5, -2.5};  // top left
    vertices[1] = {105, -2.5}; // top right
    vertices[2] = {-5, 52.5};  // bottom left
    vertices[3] = {105, 52.5}; // bottom right
    vertices[4] = {50, 0};
    vertices[5] = {50, 50};
    vertices[6] = {60, 20};
    vertices[7] = {100, 20};
    LINESEG_TYPE* top = Record(0, 1, 0);
    LINESEG_TYPE* bottom = Record(1, 2, 3);
    LINESEG_TYPE* left = Record(2, 0, 2);
    LINESEG_TYPE* right = Record(3, 3, 1);
    LINESEG_TYPE* root = Record(4, 4, 5);
    LINESEG_TYPE* child = Record(5, 6, 7);
    top->pfronttree = bottom;
    bottom->pfronttree = left;
    left->pfronttree = right;
    right->pfronttree = root;
    root->pfronttree = child;

    struct Case {
        const char* name;
        const LINESEG_TYPE* node;
        Interval expected;
    };
    const Case cases[] = {
        {"root", root, {1, -0.05, 1.05}},
        {"front child", child, {1, -0.25, 1.125}},
        {"left", left, {1, 0.0, 1.0}},
        {"right", right, {1, 0.0, 1.0}},
        // the top of the walk, and a node that meets only a parallel one
        {"top", top, {0, -UNBOUNDED_T, UNBOUNDED_T}},
        {"bottom", bottom, {0, -UNBOUNDED_T, UNBOUNDED_T}},
    };
    for (const Case& c : cases) {
        Interval got = Clip(c.node, top);
        EXPECT_EQ(got.bounded, c.expected.bounded) << c.name;
        EXPECT_DOUBLE_EQ(got.start, c.expected.start) << c.name;
        EXPECT_DOUBLE_EQ(got.end, c.expected.end) << c.name;
    }
}

// A piece lying within the tolerance of an ancestor's line at both ends,
// while the lines are not parallel: partitioning puts it behind (its
// start vertex's side value is positive), so the walk must go back too.
TEST_F(ClipWalk, PieceWithinToleranceOfAnAncestorGoesWherePartitioningPutIt)
{
    vertices[0] = {80, 100};
    vertices[1] = {80, -100};
    vertices[2] = {0, 0};
    vertices[3] = {100, 0};
    vertices[4] = {0, 1e-8};
    vertices[5] = {50, 2e-8};
    vertices[6] = {10, -100};
    vertices[7] = {10, 100};
    LINESEG_TYPE* wall = Record(0, 0, 1);     // x = 80; the splitter's start is in front
    LINESEG_TYPE* floor = Record(1, 2, 3);    // y = 0
    LINESEG_TYPE* nearly = Record(2, 4, 5);   // a hair above y = 0, slightly tilted
    LINESEG_TYPE* elsewhere = Record(3, 6, 7); // x = 10, in front of the floor
    wall->pfronttree = floor;
    floor->pbacktree = nearly;
    floor->pfronttree = elsewhere;

    LINETEST_TYPE test;
    LineTest(floor, nearly, &test);
    ASSERT_NE(test.denom, 0.0);
    ASSERT_EQ(SideOfPiece(floor, &test, nearly), SIDE_BACK) << "partitioning's side for this piece";

    // Bounded by the wall at x = 80 (t 1.6) and by the floor (t -1); a
    // walk into the front would meet x = 10 instead and end at t 0.2.
    Interval got = Clip(nearly, wall);
    EXPECT_EQ(got.bounded, 1);
    EXPECT_DOUBLE_EQ(got.start, -1.0);
    EXPECT_DOUBLE_EQ(got.end, 1.6);
}

// On a compiled map every node's walk follows the tree down to it, so
// its clipped line covers its own piece: each ancestor's crossing lies
// at or beyond one of the piece's ends.
TEST(ClipWalkOnACompiledMap, EveryNodeIsClippedAroundItsPiece)
{
    ASSERT_TRUE(StartApplication());
    ASSERT_TRUE(LoadLineList("tests/data/freedoom/freedoom2-MAP10-crop900.lin"));
    ASSERT_NE(CompileTree(0), nullptr);
    ASSERT_GT(NumCompiledLinesegs, numlinesegs) << "the map should make some splits";

    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* node = &pCompiledLinesegs[i];
        Interval got = Clip(node, &ClipTop);
        ASSERT_EQ(got.bounded, 1) << "node " << i;
        EXPECT_LE(got.start, node->tstart) << "node " << i;
        EXPECT_GE(got.end, node->tend) << "node " << i;
    }
}

} // namespace
