// Splitter selection against the model of the rule it replaced: every
// node's choice, on real maps whole and cropped and on generated lists
// whose coordinates rule out the plain-double shortcuts, on one thread
// and on all, and the trees equal to the bit whatever the threads.
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sanitized.h"
#include "src/compiler.h"
#include "src/model.h"
#include "src/selection.h"
#include "tests/common/reference_selection.h"
#include "tests/core/support.h"

using namespace orvantis::test;

namespace {

// Whole maps need pools far beyond the default; set before the first
// reset allocates them.
const int kPoolRecords = 40000;
const bool kLargePools = (VertexPoolSize = LinesegPoolSize = CompiledPoolSize = kPoolRecords, true);

const bool kSanitized = ORVANTIS_SANITIZED;

int AllCores()
{
    int cores = (int)std::thread::hardware_concurrency();
    return cores > 1 ? cores : 4;
}

// Settings of selection that a test changes, put back after it.
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLargePools);
        ResetModel();
        jobs_ = CompileJobs;
        parallel_ = ParallelListLength;
        work_ = ParallelWork;
        first_ = FirstCrossings;
        short_first_ = ShortListFirstCrossings;
        four_ = WalkFourAtATime;
        sort_ = SortHierarchy;
        crossings_ = CrossingsPerRecord;
        links_ = CountedLinksPerRecord;
    }
    void TearDown() override
    {
        CompileJobs = jobs_;
        ParallelListLength = parallel_;
        ParallelWork = work_;
        FirstCrossings = first_;
        ShortListFirstCrossings = short_first_;
        WalkFourAtATime = four_;
        SortHierarchy = sort_;
        // The work arrays take room for these when they are made.
        if (CrossingsPerRecord != crossings_ || CountedLinksPerRecord != links_) {
            CrossingsPerRecord = crossings_;
            CountedLinksPerRecord = links_;
            ASSERT_EQ(ResizeCompiledPool(kPoolRecords), 1);
        }
    }

private:
    int jobs_ = 1, parallel_ = 0, work_ = 0, first_ = 0, short_first_ = 0, four_ = 1, sort_ = 1, crossings_ = 0,
        links_ = 0;
};

// The compiled pool as it would be saved: slots, links as slots, every
// double by its bits.
std::vector<std::vector<long long>> TreeImage()
{
    std::vector<std::vector<long long>> image;
    auto bits = [](double v) {
        long long b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto slot = [](const LINESEG_TYPE* p) { return p == nullptr ? -1LL : (long long)(p - pCompiledLinesegs); };
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE& s = pCompiledLinesegs[i];
        image.push_back({s.startvertex, s.endvertex, bits(s.walltop), bits(s.wallbottom), bits(s.tstart),
                         bits(s.tend), s.color, slot(s.pfronttree), slot(s.pbacktree)});
    }
    return image;
}

std::string DescribeCheck(const ChoiceCheck& check)
{
    std::string text = std::to_string(check.mismatches.size()) + " of " + std::to_string(check.nodes) +
                       " choices differ";
    if (!check.mismatches.empty())
        text += ", the first at node " + std::to_string(check.mismatches[0]);
    return text;
}

// Compiles text with every choice held against the model, on all cores
// with threads down to short lists, then plainly on one thread: the same
// choices and the same tree.
void ExpectReferenceChoices(const std::string& text)
{
    ResetModel();
    ASSERT_EQ(ReadText(text), READ_LOADED);
    CompileJobs = AllCores();
    ParallelListLength = 2;
    ParallelWork = 0;
    ChoiceCheck check;
    LINESEG_TYPE* root = CompileCheckingEveryChoice(&check);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(check.mismatches.empty()) << DescribeCheck(check);
    EXPECT_GT(check.nodes, 0);
    std::vector<std::vector<long long>> threaded = TreeImage();

    CompileJobs = 1;
    EXPECT_EQ(CompileLineList(), root);
    EXPECT_TRUE(TreeImage() == threaded) << "the tree on one thread differs from the one on " << AllCores();
}

// Real maps

std::vector<std::string> MapFiles()
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> byname;
    for (const std::string& folder :
         {std::string(ORVANTIS_SOURCE_DIR) + "/../shared/data", std::string(ORVANTIS_SOURCE_DIR) + "/tests/data/freedoom"}) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".lin")
                byname[entry.path().filename().string()] = entry.path().string();
    }
    std::vector<std::string> paths;
    for (const auto& named : byname)
        paths.push_back(named.second);
    return paths;
}

class RealMap : public Selection, public ::testing::WithParamInterface<std::string> {};

int SegmentCount(const std::string& text)
{
    size_t marker = text.find("2147483647,0,\n");
    int lines = 0;
    for (size_t i = marker; i != std::string::npos && i < text.size(); i = text.find('\n', i + 1))
        lines++;
    return lines - 2;
}

TEST_P(RealMap, ChoosesAsTheModelOnOneThreadAndOnAll)
{
    std::string text = ReadFile(GetParam());
    // The model is quadratic: under the sanitizers only the crops and
    // the smaller whole maps.
    if (kSanitized && SegmentCount(text) > 4000)
        GTEST_SKIP() << "too long for the model under the sanitizers";
    ExpectReferenceChoices(text);
}

INSTANTIATE_TEST_SUITE_P(Maps, RealMap, ::testing::ValuesIn(MapFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

// A processor without AVX2 walks short lists two segments at a time;
// this machine may walk them four at a time in the tests above.
TEST_F(Selection, WalksTwoSegmentsAtATimeChooseAsTheModel)
{
    WalkFourAtATime = 0;
    for (const char* map : {"freedoom2-MAP10-crop900.lin", "freedoom1-E1M1-full.lin"}) {
        SCOPED_TRACE(map);
        ExpectReferenceChoices(ReadFile(SourcePath(std::string("tests/data/freedoom/") + map)));
    }
}

// A hierarchy that is not sorted, as when there is no memory for the
// sort, culls less and chooses the same.
TEST_F(Selection, HierarchyByFileOrderChoosesAsTheModel)
{
    SortHierarchy = 0;
    for (const char* map : {"freedoom2-MAP10-crop900.lin", "freedoom1-E1M1-full.lin"}) {
        SCOPED_TRACE(map);
        ExpectReferenceChoices(ReadFile(SourcePath(std::string("tests/data/freedoom/") + map)));
    }
}

// Generated lists

struct Point {
    double x, y;
};

// A line list of segments between the given points.
std::string ListOf(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& segments)
{
    std::vector<VERTEX_TYPE> v;
    std::vector<Segment> s;
    for (const Point& p : points)
        v.push_back({p.x, p.y});
    int colour = 0;
    for (const auto& seg : segments)
        s.push_back({seg.first, seg.second, 8, 0, colour++ % 16});
    return LineList(v, s);
}

// n segments between random points of a grid of step apart, moved by
// offset: long ones that cross each other often, so pieces are split
// again and again.
std::string RandomLines(int n, unsigned seed, double step, double offset, int span)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> where(-span, span);
    std::vector<Point> points;
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < n; i++) {
        points.push_back({where(random) * step + offset, where(random) * step + offset});
        points.push_back({where(random) * step + offset, where(random) * step + offset});
        segments.push_back({2 * i, 2 * i + 1});
    }
    return ListOf(points, segments);
}

// Rooms of a grid with doorways, and a second copy of some walls: the
// same segment twice, reversed, and zero-length walls at the corners.
std::string RoomsWithRepeats(int side, double step, double offset)
{
    std::vector<Point> points;
    std::vector<std::pair<int, int>> segments;
    auto at = [&](int i, int j) { return i * (side + 1) + j; };
    for (int i = 0; i <= side; i++)
        for (int j = 0; j <= side; j++)
            points.push_back({j * step + offset + (i % 3) * step / 7, i * step + offset});
    for (int i = 0; i <= side; i++)
        for (int j = 0; j < side; j++) {
            if ((i + j) % 4 != 1)
                segments.push_back({at(i, j), at(i, j + 1)});
            if ((i * 7 + j) % 5 != 2)
                segments.push_back({at(j, i), at(j + 1, i)});
        }
    size_t walls = segments.size();
    for (size_t k = 0; k < walls; k += 9)
        segments.push_back(segments[k]);
    for (size_t k = 4; k < walls; k += 11)
        segments.push_back({segments[k].second, segments[k].first});
    for (int k = 0; k < side; k += 3)
        segments.push_back({at(k, k), at(k, k)});
    return ListOf(points, segments);
}

// Lines through one point at angles a hair apart, and lines nearly
// along each other: crossings whose t lies close to a piece's end.
std::string NearParallelFans(int n, double scale)
{
    std::vector<Point> points;
    std::vector<std::pair<int, int>> segments;
    for (int i = 0; i < n; i++) {
        double a = 1e-7 * i;
        points.push_back({-100 * scale, (-100 + a) * scale});
        points.push_back({100 * scale, (100 - 3 * a) * scale});
        points.push_back({(-90 + i) * scale, (95 - i * 1e-9) * scale});
        points.push_back({(-90 + i) * scale, (-95 + i) * scale});
        segments.push_back({4 * i, 4 * i + 1});
        segments.push_back({4 * i + 2, 4 * i + 3});
    }
    return ListOf(points, segments);
}

// A list long enough to be walked through the hierarchy, where a vertical
// line at x = 0.6999999999 crosses the top end of a segment that reaches
// x = 0.7, the edge of its box: 0.7 lies between two floats, and the box
// must take the one beyond it. The horizontal walls before that line
// split it once; so does the segment, so the line must not win with 0.
// side -1 mirrors the list, for the other edge.
std::string LineAtABoxEdge(double side)
{
    std::vector<Point> points;
    std::vector<std::pair<int, int>> segments;
    auto segment = [&](double x0, double y0, double x1, double y1) {
        points.push_back({side * x0, y0});
        points.push_back({side * x1, y1});
        segments.push_back({(int)points.size() - 2, (int)points.size() - 1});
    };
    for (int i = 0; i < 3; i++)
        segment(-10.0 - i, -3.0, -10.5 - i, -3.0);
    segment(0.6999999999, -10.0, 0.6999999999, 10.0);
    segment(0.6, 0.0, 0.7, 1.0);
    for (int i = 0; i < 600; i++)
        segment(-20.0 - i % 30, 20.0 + i / 30, -20.5 - i % 30, 20.0 + i / 30);
    return ListOf(points, segments);
}

struct GeneratedCase {
    const char* name;
    std::string text;
};

class Generated : public Selection, public ::testing::WithParamInterface<int> {};

std::vector<GeneratedCase> GeneratedCases()
{
    return {
        {"small whole numbers", RandomLines(150, 1, 1.0, 0.0, 60)},
        {"thirds", RandomLines(150, 2, 1.0 / 3.0, 0.0, 90)},
        {"sevenths moved by a half", RandomLines(120, 3, 1.0 / 7.0, 0.5, 300)},
        {"beyond 2^20", RandomLines(150, 4, 12345.0, 0.0, 80000)},
        {"whole numbers out to 2^20", RandomLines(150, 7, 16384.0, 0.0, 64)},
        {"out to 2^20 and one more", RandomLines(150, 7, 16384.0, 1.0, 64)},
        {"halves", RandomLines(150, 8, 0.5, 0.0, 120)},
        {"near the model's limit", RandomLines(100, 5, 9999991.0, -7.0, 100)},
        {"tiny", RandomLines(120, 6, 1e-6, 3e-7, 1000)},
        {"rooms, repeated walls, whole numbers", RoomsWithRepeats(14, 64.0, 0.0)},
        {"rooms, repeated walls, fractions", RoomsWithRepeats(14, 10.1, 0.3)},
        {"near-parallel fans", NearParallelFans(80, 1.0)},
        {"near-parallel fans, large", NearParallelFans(80, 3e6)},
        {"rooms past the short-list walk, fractions", RoomsWithRepeats(17, 10.1, 0.3)},
        {"rooms near the model's limit, fractions", RoomsWithRepeats(17, 5.5e7, 0.3)},
        {"a line at a box's right edge", LineAtABoxEdge(1.0)},
        {"a line at a box's left edge", LineAtABoxEdge(-1.0)},
    };
}

TEST_P(Generated, ChoosesAsTheModelOnOneThreadAndOnAll)
{
    GeneratedCase c = GeneratedCases()[(size_t)GetParam()];
    SCOPED_TRACE(c.name);
    ExpectReferenceChoices(c.text);
}

INSTANTIATE_TEST_SUITE_P(Lists, Generated, ::testing::Range(0, (int)GeneratedCases().size()));

// Selection's state from one compile must not leak into the next: a
// compile stopped at a step, a list partitioned before any selection,
// and lists compiled one after another in one process.

int stop_after = 0;
int StopAtStep(LINESEG_TYPE*, LINESEG_TYPE*, LINESEG_TYPE*)
{
    return --stop_after > 0;
}

TEST_F(Selection, StoppedCompileLeavesNothingForTheNext)
{
    std::string text = RandomLines(120, 11, 0.5, 0.25, 80);
    ASSERT_EQ(ReadText(text), READ_LOADED);
    VisibleCompile = 1;
    pShowSingleStepTree = StopAtStep;
    stop_after = 7;
    EXPECT_EQ(CompileLineList(), nullptr);
    VisibleCompile = 0;
    pShowSingleStepTree = nullptr;
    ChoiceCheck check;
    ASSERT_NE(CompileCheckingEveryChoice(&check), nullptr);
    EXPECT_TRUE(check.mismatches.empty()) << DescribeCheck(check);
}

TEST_F(Selection, ListsPartitionedBeforeAnySelection)
{
    // Partitioning around slot 0 first: selection meets pieces that it
    // did not see being split.
    for (double step : {1.0, 0.3}) {
        ResetModel();
        ASSERT_EQ(ReadText(RandomLines(100, 12, step, 0.0, 50)), READ_LOADED);
        PrepareCompile();
        LINESEG_TYPE* root = &pCompiledLinesegs[0];
        root->pfronttree = root->pbacktree = nullptr;
        ChoiceCheck check;
        StartCheckingChoices(&check);
        EXPECT_NE(BuildBSPTree(pCompiledLinesegs, root, &ClipTop), nullptr);
        StopCheckingChoices();
        Compiling = 0;
        EXPECT_TRUE(check.mismatches.empty()) << DescribeCheck(check);
        EXPECT_GT(NumCompiledLinesegs, numlinesegs) << "no piece was split";
    }
}

TEST_F(Selection, OneListAfterAnother)
{
    // A shorter list over the pool a longer one left, fractions after
    // whole numbers and back.
    for (const std::string& text : {RandomLines(200, 21, 1.0, 0.0, 40), RandomLines(60, 22, 0.1, 0.0, 400),
                                    RandomLines(90, 23, 1.0, 0.0, 40)}) {
        ASSERT_EQ(ReadText(text), READ_LOADED);
        ChoiceCheck check;
        ASSERT_NE(CompileCheckingEveryChoice(&check), nullptr);
        EXPECT_TRUE(check.mismatches.empty()) << DescribeCheck(check);
    }
}

TEST_F(Selection, CompilesAgainAfterItsWorkIsGivenBack)
{
    ASSERT_EQ(ReadText(ReadFile(SourcePath("tests/data/freedoom/freedoom1-E1M1-full.lin"))), READ_LOADED);
    ASSERT_NE(CompileLineList(), nullptr);
    std::vector<std::vector<long long>> first = TreeImage();
    ASSERT_EQ(ReleaseSelectionWork(), 1);
    ChoiceCheck check;
    ASSERT_NE(CompileCheckingEveryChoice(&check), nullptr);
    EXPECT_TRUE(check.mismatches.empty()) << DescribeCheck(check);
    EXPECT_TRUE(TreeImage() == first);
}

TEST_F(Selection, ListsOfCrossingsCutShortAreCollectedAgain)
{
    // With room for a few entries per record, most lists are cut and
    // collected again as their entries die; with none, every count
    // walks the list or the hierarchy.
    for (int room : {0, 1, 3}) {
        SCOPED_TRACE(room);
        CrossingsPerRecord = room;
        ASSERT_EQ(ResizeCompiledPool(kPoolRecords), 1);
        ExpectReferenceChoices(RandomLines(150, 31, 1.0, 0.0, 60));
        ExpectReferenceChoices(RandomLines(150, 32, 0.2, 0.0, 300));
        ExpectReferenceChoices(ReadFile(SourcePath("tests/data/freedoom/freedoom2-MAP10-crop900.lin")));
    }
}

TEST_F(Selection, WalksOfTheHierarchyGoOnWhereTheyStopped)
{
    // A first list of crossings that stops at the first crossing, or at
    // the count asked for, or takes all it has room for; the walk goes on
    // later from where it stopped, into room of one entry or of many.
    const std::string maps[] = {ReadFile(SourcePath("tests/data/freedoom/freedoom2-MAP10-crop900.lin")),
                                ReadFile(SourcePath("tests/data/freedoom/freedoom1-E1M1-full.lin"))};
    for (int room : {1, 48}) {
        CrossingsPerRecord = room;
        ASSERT_EQ(ResizeCompiledPool(kPoolRecords), 1);
        for (int taken : {0, 1, 48}) {
            SCOPED_TRACE(std::to_string(room) + " entries, the first " + std::to_string(taken));
            FirstCrossings = ShortListFirstCrossings = taken;
            for (const std::string& map : maps)
                ExpectReferenceChoices(map);
        }
    }
}

TEST_F(Selection, CountsCarriedDownWithFewLinks)
{
    // Counts go on from a list to the lists below it through links; with
    // none, or so few that they run out at once, each count holds for its
    // own list only. Repeated walls make counts of two on one segment.
    for (int links : {0, 1, 4}) {
        SCOPED_TRACE(links);
        CountedLinksPerRecord = links;
        ASSERT_EQ(ResizeCompiledPool(kPoolRecords), 1);
        ExpectReferenceChoices(RoomsWithRepeats(14, 64.0, 0.0));
        ExpectReferenceChoices(RandomLines(150, 33, 1.0, 0.0, 60));
        ExpectReferenceChoices(ReadFile(SourcePath("tests/data/freedoom/freedoom2-MAP10-crop900.lin")));
    }
}

}  // namespace
