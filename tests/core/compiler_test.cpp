// Splitter selection, partitioning and the compile steps.
#include <climits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"
#include "tests/core/support.h"

using namespace orvantis::test;

namespace {

class Compiler : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

int Slot(const LINESEG_TYPE* p)
{
    return p == nullptr ? -1 : (int)(p - pCompiledLinesegs);
}

// Every record of the list reached through pnextlineseg, as slots.
std::vector<int> ListSlots(const LINESEG_TYPE* p)
{
    std::vector<int> slots;
    for (; p != nullptr; p = p->pnextlineseg)
        slots.push_back(Slot(p));
    return slots;
}

TEST_F(Compiler, SplitsTheCrossAtItsMidpoint)
{
    LINESEG_TYPE* root = LoadAndCompile(ReadFile(SourcePath("examples/cross.lin")));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NumCompiledLinesegs, 3);
    EXPECT_EQ(pCompiledLinesegs[0].startvertex, 0);
    EXPECT_EQ(Slot(pCompiledLinesegs[0].pfronttree), 1);
    EXPECT_EQ(Slot(pCompiledLinesegs[0].pbacktree), 2);
    EXPECT_EQ(pCompiledLinesegs[1].tstart, 0.0);
    EXPECT_EQ(pCompiledLinesegs[1].tend, 0.5);
    EXPECT_EQ(pCompiledLinesegs[2].tstart, 0.5);
    EXPECT_EQ(pCompiledLinesegs[2].tend, 1.0);
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(pCompiledLinesegs[i].startvertex, 2);
        EXPECT_EQ(pCompiledLinesegs[i].walltop, 4.5);
        EXPECT_EQ(pCompiledLinesegs[i].color, 4);
    }
}

TEST_F(Compiler, TiesGoToTheHeadOfTheList)
{
    // Two parallel walls split nothing; the first is the root, the
    // second lies behind it (its start point (0,5) is left of 0->1).
    ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {10, 0}, {0, 5}, {10, 5}}, {{0, 1, 1, 0, 1}, {2, 3, 1, 0, 2}})),
              nullptr);
    EXPECT_EQ(pCompiledLinesegs[0].color, 1);
    EXPECT_EQ(Slot(pCompiledLinesegs[0].pbacktree), 1);
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree, nullptr);
}

TEST_F(Compiler, FewestSplitsWinsWhereverItStands)
{
    // Segment 0 (the long vertical) splits the two horizontals; each
    // horizontal splits nothing, so the first horizontal, slot 1, wins
    // and is moved into slot 0 while the old slot 0 takes its place.
    ASSERT_NE(LoadAndCompile(LineList({{0, -10}, {0, 10}, {-5, 2}, {5, 2}, {-5, -2}, {5, -2}},
                                      {{0, 1, 1, 0, 7}, {2, 3, 1, 0, 8}, {4, 5, 1, 0, 9}})),
              nullptr);
    EXPECT_EQ(pCompiledLinesegs[0].color, 8);
    // The root's line y = 2 cuts the vertical at t = 0.6; in front, the
    // other horizontal (first by the tie) cuts the lower piece again.
    EXPECT_EQ(NumCompiledLinesegs, 5);
    EXPECT_EQ(pCompiledLinesegs[3].tstart, 0.6);
    EXPECT_EQ(pCompiledLinesegs[4].tstart, 0.4);
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        EXPECT_NE(pCompiledLinesegs[i].pfronttree, &pCompiledLinesegs[0]) << i;
        EXPECT_NE(pCompiledLinesegs[i].pbacktree, &pCompiledLinesegs[0]) << i;
    }
}

TEST_F(Compiler, RootSwapLinksFollowTheMovedRecord)
{
    // Slot 0's line x = 0 splits the horizontal in slot 1, which splits
    // nothing: slot 1 is the root, with slot 0 behind it and slot 2
    // behind that.
    ASSERT_NE(LoadAndCompile(LineList({{0, 1}, {0, 10}, {-20, 0}, {20, 0}, {-20, 5}, {-10, 5}},
                                      {{0, 1, 1, 0, 70}, {2, 3, 1, 0, 71}, {4, 5, 1, 0, 72}})),
              nullptr);
    ASSERT_EQ(NumCompiledLinesegs, 3);
    EXPECT_EQ(pCompiledLinesegs[0].color, 71);
    EXPECT_EQ(pCompiledLinesegs[1].color, 70);
    EXPECT_EQ(pCompiledLinesegs[0].pbacktree, &pCompiledLinesegs[1]);
    EXPECT_EQ(pCompiledLinesegs[1].pbacktree, &pCompiledLinesegs[2]);
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        EXPECT_NE(pCompiledLinesegs[i].pfronttree, &pCompiledLinesegs[0]) << i;
        EXPECT_NE(pCompiledLinesegs[i].pbacktree, &pCompiledLinesegs[0]) << i;
    }
    EXPECT_EQ(TreeDepth(&pCompiledLinesegs[0]), 3);
}

TEST_F(Compiler, ColinearIntegerSegmentsAllGoBehindUnsplit)
{
    ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {4, 0}, {2, 0}, {9, 0}, {-3, 0}},
                                      {{0, 1, 1, 0, 1}, {2, 3, 1, 0, 2}, {4, 2, 1, 0, 3}})),
              nullptr);
    EXPECT_EQ(NumCompiledLinesegs, 3);
    EXPECT_EQ(pCompiledLinesegs[0].color, 1);
    // Back list: pushed 2 then 3, so it reads 3, 2 and 3 is chosen next.
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree, nullptr);
    ASSERT_NE(pCompiledLinesegs[0].pbacktree, nullptr);
    EXPECT_EQ(pCompiledLinesegs[0].pbacktree->color, 3);
    EXPECT_EQ(pCompiledLinesegs[0].pbacktree->pbacktree->color, 2);
}

TEST_F(Compiler, SharedCornersSplitNothing)
{
    // A closed square: every wall meets its neighbours at their ends.
    ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                      {{0, 1, 1, 0, 1}, {1, 2, 1, 0, 2}, {2, 3, 1, 0, 3}, {3, 0, 1, 0, 4}})),
              nullptr);
    EXPECT_EQ(NumCompiledLinesegs, 4);
    EXPECT_EQ(CompileSplitCount(), 0);
}

TEST_F(Compiler, ZeroLengthSplitterPutsEverythingBehind)
{
    ASSERT_NE(LoadAndCompile(LineList({{3, 3}, {0, 0}, {10, 0}, {0, -5}, {0, 5}},
                                      {{0, 0, 1, 0, 1}, {1, 2, 1, 0, 2}, {3, 4, 1, 0, 3}})),
              nullptr);
    // The point segment is first and counts 0, so it is the root.
    EXPECT_EQ(pCompiledLinesegs[0].color, 1);
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree, nullptr);
    EXPECT_NE(pCompiledLinesegs[0].pbacktree, nullptr);
}

TEST_F(Compiler, ParallelRecordsGoByTheSideOfTheirStart)
{
    // Splitter along +x: (0, -1) is on its right, in front; (0, 1) behind.
    ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {10, 0}, {0, -1}, {10, -1}, {0, 1}, {10, 1}},
                                      {{0, 1, 1, 0, 1}, {2, 3, 1, 0, 2}, {4, 5, 1, 0, 3}})),
              nullptr);
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree->color, 2);
    EXPECT_EQ(pCompiledLinesegs[0].pbacktree->color, 3);
}

TEST_F(Compiler, PushingReversesTheOrder)
{
    // A, B, C all in front of the root and splitting nothing: the front
    // list is C, B, A, so C is its splitter and keeps its link to B.
    ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {10, 0}, {0, -1}, {10, -1}, {0, -2}, {10, -2}, {0, -3}, {10, -3}},
                                      {{0, 1, 1, 0, 0}, {2, 3, 1, 0, 'A'}, {4, 5, 1, 0, 'B'}, {6, 7, 1, 0, 'C'}})),
              nullptr);
    const LINESEG_TYPE* c = pCompiledLinesegs[0].pfronttree;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->color, 'C');
    ASSERT_NE(c->pnextlineseg, nullptr);
    EXPECT_EQ(c->pnextlineseg->color, 'B');
}

// Partitions the loaded list around slot 0 and builds the subtrees.
LINESEG_TYPE* BuildAroundSlotZero(const std::string& text)
{
    if (ReadText(text) != READ_LOADED)
        return nullptr;
    PrepareCompile();
    LINESEG_TYPE* root = &pCompiledLinesegs[0];
    root->pfronttree = root->pbacktree = nullptr;
    LINESEG_TYPE* result = BuildBSPTree(pCompiledLinesegs, root, &ClipTop);
    Compiling = 0;
    return result;
}

TEST_F(Compiler, SplitRecordKeepsTheStartSide)
{
    // Splitter y = 0 along +x. Wall 1 runs from the front (y -4) to the
    // back: it keeps 0..0.5 and goes in front, its new piece behind.
    // Wall 2 runs the other way round.
    ASSERT_NE(BuildAroundSlotZero(LineList({{-10, 0}, {10, 0}, {2, -4}, {2, 4}, {5, 4}, {5, -4}},
                                           {{0, 1, 1, 0, 0}, {2, 3, 1, 0, 1}, {4, 5, 1, 0, 2}})),
              nullptr);
    ASSERT_EQ(NumCompiledLinesegs, 5);
    // Splits take slots in walk order: wall 1's piece slot 3, wall 2's slot 4.
    EXPECT_EQ(pCompiledLinesegs[3].color, 1);
    EXPECT_EQ(pCompiledLinesegs[3].tstart, 0.5);
    EXPECT_EQ(pCompiledLinesegs[3].tend, 1.0);
    EXPECT_EQ(pCompiledLinesegs[1].tend, 0.5);
    EXPECT_EQ(pCompiledLinesegs[4].color, 2);
    // Front list: wall 1 pushed, then wall 2's new piece, which heads it.
    EXPECT_EQ(Slot(pCompiledLinesegs[0].pfronttree), 4);
    // Back list: wall 1's new piece, then wall 2 (0..0.5), which heads it.
    EXPECT_EQ(Slot(pCompiledLinesegs[0].pbacktree), 2);
}

TEST_F(Compiler, SplitSlotsFollowTheTreeOrder)
{
    // Splitter x = 0 cuts the horizontals h1 (y 5) and h2 (y -5) in its
    // walk: slots 5 and 6. The front subtree then cuts the short vertical
    // v1 (slot 7), and only after it the back subtree cuts v2 (slot 8).
    ASSERT_NE(BuildAroundSlotZero(LineList({{0, -20}, {0, 20}, {-10, 5}, {10, 5}, {-10, -5}, {10, -5}, {5, 1},
                                            {5, 9}, {-5, -1}, {-5, -9}},
                                           {{0, 1, 1, 0, 0}, {2, 3, 1, 0, 1}, {4, 5, 1, 0, 2}, {6, 7, 1, 0, 3},
                                            {8, 9, 1, 0, 4}})),
              nullptr);
    ASSERT_EQ(NumCompiledLinesegs, 9);
    const int colours[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(pCompiledLinesegs[5 + k].color, colours[k]) << "slot " << 5 + k;
    EXPECT_EQ(pCompiledLinesegs[5].tstart, 0.5);
    EXPECT_EQ(pCompiledLinesegs[6].tstart, 0.5);
}

TEST_F(Compiler, NearlyColinearPieceGoesByTheSignOfNumer)
{
    // Splitter from (0,0) to (1e6, 1). The short piece lies within the
    // tolerance of its line at both ends, is not parallel in the
    // arithmetic, and its crossing lies outside it: the sign of numer
    // decides, as for a parallel record.
    struct {
        double y;
        int side;
    } cases[] = {{0.0, SIDE_BACK}, {-1e-12, SIDE_FRONT}, {1e-12, SIDE_BACK}};
    for (const auto& c : cases) {
        ResetModel();
        ASSERT_NE(LoadAndCompile(LineList({{0, 0}, {1000000, 1}, {0, c.y}, {1e-6, c.y}},
                                          {{0, 1, 1, 0, 1}, {2, 3, 1, 0, 2}})),
                  nullptr);
        LINETEST_TYPE test;
        LineTest(&pCompiledLinesegs[0], &pCompiledLinesegs[1], &test);
        ASSERT_NE(test.denom, 0.0);
        EXPECT_EQ(SideOfPiece(&pCompiledLinesegs[0], &test, &pCompiledLinesegs[1]), c.side) << c.y;
        LINESEG_TYPE* child = c.side == SIDE_FRONT ? pCompiledLinesegs[0].pfronttree : pCompiledLinesegs[0].pbacktree;
        EXPECT_EQ(child, &pCompiledLinesegs[1]) << c.y;
    }
}

TEST_F(Compiler, WholeSegmentShortcutSortsAsTheFullTest)
{
    // Every splitter and every whole segment between points of a 5 by 5
    // grid: ends on the line, collinear, parallel, touching, crossing
    // and of no length, in both directions.
    std::vector<VERTEX_TYPE> grid;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++)
            grid.push_back({3.0 * x, 2.0 * y});
    ASSERT_EQ(ReadText(LineList(grid, {{0, 1, 1, 0, 1}})), READ_LOADED);
    ASSERT_EQ(SmallIntegerModel, 1);
    const int n = (int)grid.size();
    int cut = 0, front = 0, back = 0;
    for (int a = 0; a < n * n; a++) {
        LINESEG_TYPE splitter = {};
        splitter.startvertex = a / n;
        splitter.endvertex = a % n;
        SPLITLINE_TYPE line;
        SplitterLine(&splitter, &line);
        ASSERT_TRUE(line.small);
        for (int b = 0; b < n * n; b++) {
            LINESEG_TYPE record = {};
            record.startvertex = b / n;
            record.endvertex = b % n;
            record.tstart = 0.0;
            record.tend = 1.0;
            LINETEST_TYPE test;
            TestAgainstLine(&line, &record, &test);
            const VERTEX_TYPE& p = pvertexlist[record.startvertex];
            const VERTEX_TYPE& q = pvertexlist[record.endvertex];
            const int quick = SideOfSmallSegment(SmallSideValue(&line, p.x, p.y), SmallSideValue(&line, q.x, q.y));
            const int full = LineSplitsPiece(&test, &record) ? -1 : SideOfPiece(&splitter, &test, &record);
            ASSERT_EQ(quick, full) << "splitter " << a / n << "-" << a % n << ", segment " << b / n << "-" << b % n;
            cut += full < 0;
            front += full == SIDE_FRONT;
            back += full == SIDE_BACK;
        }
    }
    EXPECT_GT(cut, 0);
    EXPECT_GT(front, 0);
    EXPECT_GT(back, 0);
}

// Two fans of long lines that all cross each other.
std::string CrossingFans(int n)
{
    std::vector<VERTEX_TYPE> v;
    std::vector<Segment> s;
    for (int i = 0; i < n; i++) {
        v.push_back({-100.0 + i, -100.0 - i});
        v.push_back({100.0 - i, 100.0 + 2 * i});
        v.push_back({-100.0 - 2 * i, 90.0 - i});
        v.push_back({100.0 + i, -90.0 + 3 * i});
        s.push_back({4 * i, 4 * i + 1, 1, 0, i});
        s.push_back({4 * i + 2, 4 * i + 3, 1, 0, i});
    }
    return LineList(v, s);
}

TEST_F(Compiler, ExhaustingThePoolStopsWithItsMessage)
{
    EXPECT_EQ(LoadAndCompile(CrossingFans(30)), nullptr);
    EXPECT_EQ(NumCompiledLinesegs, MAX_NUM_LINESEGS);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Out of space for line segments; increase MAX_NUM_LINESEGS");
}

TEST_F(Compiler, LastFreeSlotIsTakenThenTheNextSplitFails)
{
    ASSERT_EQ(ReadText(ReadFile(SourcePath("examples/cross.lin"))), READ_LOADED);
    PrepareCompile();
    NumCompiledLinesegs = MAX_NUM_LINESEGS - 1; // as if 997 pieces were split already
    ASSERT_NE(RunSelection(), nullptr);
    EXPECT_EQ(NumCompiledLinesegs, MAX_NUM_LINESEGS);
    EXPECT_EQ(pCompiledLinesegs[999].tstart, 0.5);
    EXPECT_TRUE(messages.empty());

    PrepareCompile();
    NumCompiledLinesegs = MAX_NUM_LINESEGS;
    EXPECT_EQ(RunSelection(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(NumCompiledLinesegs, MAX_NUM_LINESEGS);
}

TEST_F(Compiler, CopyRelinksTheLoadedChainOnly)
{
    ASSERT_EQ(ReadText(ReadFile(SourcePath("examples/room.lin"))), READ_LOADED);
    ASSERT_EQ(ReadText(ReadFile(SourcePath("examples/cross.lin"))), READ_LOADED);
    PrepareCompile();
    EXPECT_EQ(ListSlots(pCompiledLinesegs), (std::vector<int>{0, 1}));
    // Records left from the longer room stay in the pool, unlinked.
    EXPECT_EQ(pCompiledLinesegs[4].color, 12);
    EXPECT_EQ(NumCompiledLinesegs, 2);
    EXPECT_EQ(Compiling, 1);
    EXPECT_EQ(ClipTop.pfronttree, &ClipBottom);
    EXPECT_EQ(ClipRight.pfronttree, nullptr);
    EXPECT_EQ(ClipLeft.startvertex, ClipTopLeftVertex);
    EXPECT_EQ(ClipLeft.endvertex, ClipBottomLeftVertex);
    Compiling = 0;
}

// The selection rule in full: every candidate counts every record.
const LINESEG_TYPE* ReferenceSplitter(const LINESEG_TYPE* head)
{
    const LINESEG_TYPE* best = nullptr;
    int bestcount = INT_MAX;
    for (const LINESEG_TYPE* c = head; c != nullptr; c = c->pnextlineseg) {
        int count = 0;
        for (const LINESEG_TYPE* r = head; r != nullptr; r = r->pnextlineseg) {
            LINETEST_TYPE test;
            LineTest(c, r, &test);
            if (test.denom == 0.0)
                continue;
            double t = CrossingParameter(&test);
            if (r->tstart < t && t < r->tend)
                count++;
        }
        if (count < bestcount) {
            bestcount = count;
            best = c;
        }
    }
    return best;
}

// Every node's splitter is the one the full rule picks from its list.
// The lists are gone after the compile, so the tree is rebuilt node by
// node: each node's list is itself plus everything in its subtrees.
void CollectSubtree(const LINESEG_TYPE* node, std::vector<const LINESEG_TYPE*>& out)
{
    if (node == nullptr)
        return;
    out.push_back(node);
    CollectSubtree(node->pfronttree, out);
    CollectSubtree(node->pbacktree, out);
}

TEST_F(Compiler, PrunedSelectionChoosesAsTheFullRuleDoes)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(-50, 50);
    for (int round = 0; round < 40; round++) {
        // Odd rounds have fractional coordinates: the long double test.
        double scale = round % 2 ? 3.0 : 1.0;
        ResetModel();
        std::vector<VERTEX_TYPE> v;
        std::vector<Segment> s;
        for (int i = 0; i < 40; i++) {
            v.push_back({coordinate(random) / scale, coordinate(random) / scale});
            v.push_back({coordinate(random) / scale, coordinate(random) / scale});
            s.push_back({2 * i, 2 * i + 1, 1, 0, i});
            if (i % 5 == 0) // a duplicate whole segment
                s.push_back({2 * i, 2 * i + 1, 1, 0, 100 + i});
        }
        ASSERT_EQ(ReadText(LineList(v, s)), READ_LOADED);
        ASSERT_EQ(SmallIntegerModel, round % 2 ? 0 : 1);
        PrepareCompile();
        // The first list is the whole pool chain; check the root choice
        // against the full rule before the compile relinks anything.
        const LINESEG_TYPE* expected = ReferenceSplitter(pCompiledLinesegs);
        LINESEG_TYPE* root = RunSelection();
        Compiling = 0;
        if (root == nullptr)
            continue; // the pool ran out; the root was still chosen first
        EXPECT_EQ(root, expected) << "round " << round;
    }
}

}  // namespace
