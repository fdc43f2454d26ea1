// The BSP tree file: the worked example byte for byte, fixed(v), and
// the saves that must leave nothing half-written.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "src/model.h"
#include "src/output.h"
#include "tests/core/support.h"

using namespace orvantis::test;

namespace {

// Each test starts from a reset model with no messages and an empty folder of its own, so a count
// of the files in the folder shows what a save left there.
class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/orvantis-writer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string folder;
};

// The half is added before the cut toward zero, so negative values come out one higher than plain
// scaling wherever the product is whole. 0.1 gives 6553.6 + 0.5 = 6554.1, hence 6554; -1.0 gives
// -65536 + 0.5 = -65535.5, hence -65535.
TEST(FixedPoint, RoundsHalvesUpAndTruncatesTowardZero)
{
    struct {
        double v;
        long fixed;
    } cases[] = {
        {0.0, 0},          {0.1, 6554},        {1.0 / 3, 21845},   {0.5, 32768},      {2.0 / 3, 43691},
        {1.0, 65536},      {-0.1, -6553},      {-0.5, -32767},     {-1.0, -65535},    {-1.5, -98303},
        {-100.0, -6553599}, {32767.0, 2147418112}, {-32768.0, -2147483647},
        // The largest double below 2^-17: a double sum would give 1.
        {std::nextafter(1.0 / 131072, 0.0), 0},
    };
    for (const auto& c : cases) {
        // The flag starts at the opposite of the expected answer, here and in the loop below, so a
        // function that never sets it fails the test.
        int ok = 0;
        EXPECT_EQ(FixedPoint(c.v, &ok), c.fixed) << c.v;
        EXPECT_EQ(ok, 1) << c.v;
    }
    const double out_of_range[] = {32768.0, -32768.1, 1e9, NAN, INFINITY};
    for (double v : out_of_range) {
        int ok = 1;
        FixedPoint(v, &ok);
        EXPECT_EQ(ok, 0) << v;
    }
}

TEST(FixedPoint, IsTheLongDoubleSumTruncated)
{
    // The definition, v * 65536 + 0.5 in long double truncated toward
    // zero, against the function on halves and whole units give or take
    // a unit in the last place, the ends of the range, tiny values and
    // random doubles of every exponent in range.
    auto definition = [](double v, int* pok) {
        // The cut toward zero makes the bounds lopsided: a sum of -2147483648.5 still becomes
        // -2147483648, while 2147483648 is already too large. NaN fails both comparisons and so
        // counts as out of range.
        long double s = (long double)v * 65536.0L + 0.5L;
        *pok = s > -2147483649.0L && s < 2147483648.0L;
        // The range is checked before the cast because converting an out-of-range floating value
        // to an integer is undefined.
        return *pok ? (long)s : 0L;
    };
    std::vector<double> values = {0.0, -0.0, DBL_MIN, -DBL_MIN, std::nextafter(0.0, 1.0),
                                  std::nextafter(0.0, -1.0), 32767.99999, -32768.0, 32768.0,
                                  std::nextafter(-32768.0, 0.0), std::nextafter(-32768.0, -1e9),
                                  std::nextafter(32768.0, 0.0) - 1.0 / 131072, 1e300, -1e300, NAN, INFINITY};
    // Products either side of where the sum leaves 32 bits.
    for (double end : {2147483647.5, -2147483649.5})
        for (double d : {-0.25, 0.0, 0.25})
            values.push_back((end + d) / 65536);
    // Steps of half a fixed-point unit put the sum on or beside the points where the result
    // changes. For k = 1 the product is 0.5 and the sum exactly 1, giving 1; the double just below
    // must give 0.
    for (int k = -600; k <= 600; k++) {
        const double unit = k / 131072.0;  // halves and wholes of 2^-16
        for (double v : {unit, std::nextafter(unit, 1e9), std::nextafter(unit, -1e9)})
            values.insert(values.end(), {v, v + 1000.5, v - 1000.5, v * 4096});
    }
    // A fixed seed repeats the same values on every run. It must not be zero, since the shifts and
    // xors below would then yield zero for ever.
    unsigned long long state = 88172645463325252ULL;
    for (int i = 0; i < 100000; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The shift leaves 53 bits, which a double holds exactly, scaled into [0, 1). The second
        // factor runs from 2^-24 to 2^15, so the magnitude stays below 32768.
        const double v = std::ldexp(static_cast<double>(state >> 11), -53) * std::ldexp(1.0, static_cast<int>(state % 40) - 24);
        values.push_back(state & 1 ? -v : v);
    }
    for (double v : values) {
        int ok = -1, expected_ok = -1;
        const long expected = definition(v, &expected_ok);
        // Hexadecimal output shows the exact double of a failing case, which rounded decimals
        // could hide.
        EXPECT_EQ(FixedPoint(v, &ok), expected) << std::hexfloat << v;
        EXPECT_EQ(ok, expected_ok) << std::hexfloat << v;
    }
}

TEST_F(Writer, WritesTheWorkedExampleByteForByte)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    EXPECT_EQ(WrittenTree(), ReadFile(SourcePath("examples/cross.txt")));
}

TEST_F(Writer, OneSegmentIsALeaf)
{
    ASSERT_NE(LoadAndCompile("0,0,\n1,0,\n2147483647,0,\n0,1, 2,-1, 7\n"), nullptr);
    std::string tree = WrittenTree();
    // The node line holds the two vertices, top 2 as 131072, bottom -1 as -65535, the span 0 to 1
    // as 0,65536, then -1,-1 for no subtree on either side, and the colour.
    EXPECT_NE(tree.find("# nodes:, 1\n0,1, 131072,-65535, 0,65536, -1,-1, 7\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("# vertices:, 2\n0,0\n65536,0\n---"), std::string::npos) << tree;
}

TEST_F(Writer, WidestNumbersFitTheText)
{
    // Every number at its widest: eleven characters, signs included.
    std::vector<VERTEX_TYPE> vertices;
    std::vector<Segment> segments;
    // Even vertices lie at the top and odd ones at the bottom, each 0.001 further right, so the
    // pairs joined below are steep parallel lines that never cross.
    for (int i = 0; i < 200; i++)
        vertices.push_back({-32767.9 + i * 1e-3, i % 2 ? -32767.9 : 32767.9});
    for (int i = 0; i + 1 < 200; i += 2)
        segments.push_back({i, i + 1, -32767.9, -32767.8, -2147483647 - 1});
    ASSERT_NE(LoadAndCompile(LineList(vertices, segments)), nullptr);
    size_t length = 0;
    char* text = FormatBSPTree(&length);
    ASSERT_NE(text, nullptr);
    // The text is copied by its returned length before the buffer is released; the caller has to
    // free it with FreeWorkMemory.
    std::string formed(text, length);
    FreeWorkMemory(text);
    // 32767.9 * 65536 is 2147477094.4; adding the half and cutting gives 2147477094 for the
    // positive value but -2147477093 for the negative one.
    EXPECT_NE(formed.find("\n-2147477093,2147477094\n"), std::string::npos);
    EXPECT_NE(formed.find(", -2147477093,-2147470540, 0,65536, "), std::string::npos);
    EXPECT_NE(formed.find(", -2147483648\n"), std::string::npos);
    const std::string trailer = "------------------------------\nEnd of file\n------------------------------\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap round.
    ASSERT_GE(formed.size(), trailer.size());
    EXPECT_EQ(formed.compare(formed.size() - trailer.size(), trailer.size(), trailer), 0);
    EXPECT_EQ(formed, WrittenTree());
}

TEST_F(Writer, NumbersAreWrittenAsPrintfWritesThemAtEveryWidth)
{
    // Values either side of every power of ten, of both signs, placed in
    // the pools by hand; the text must be what "%ld" and "%d" make of them.
    std::vector<long> values = {0, 1, -1, 2147483647L, -2147483647L - 1};
    // Nine powers with three neighbours and two signs add 54 values to the first five, so n is 59.
    for (long p = 10; p <= 1000000000L; p *= 10)
        for (long v : {p - 1, p, p + 1})
            values.insert(values.end(), {v, -v});
    const int n = static_cast<int>(values.size());
    ASSERT_LE(n, MAX_NUM_VERTICES - 5);
    std::string expected = "2D BSP Tree Version, 1\n------------------------------\nVertices section\n"
                           "------------------------------\n# vertices:, " + std::to_string(n) + "\n";
    char line[256];
    for (int i = 0; i < n; i++) {
        // v / 65536 in fixed point is v again for v >= 0, v + 1 below.
        pvertexlist[i].x = values[i] / 65536.0;
        // Reading the list backwards for y pairs numbers of different widths on one line.
        pvertexlist[i].y = values[n - 1 - i] / 65536.0;
        int ok = 0;
        std::snprintf(line, sizeof line, "%ld,%ld\n", FixedPoint(pvertexlist[i].x, &ok),
                      FixedPoint(pvertexlist[i].y, &ok));
        expected += line;
    }
    // Nothing was loaded, so this count and NumCompiledLinesegs have to be set by hand before the
    // writer runs.
    realnumvertices = n;
    expected += "------------------------------\nNodes section\n------------------------------\n# nodes:, " +
                std::to_string(n) + "\n";
    for (int i = 0; i < n; i++) {
        LINESEG_TYPE& node = pCompiledLinesegs[i];
        // Each field takes the list at a different offset, so every value passes through each of
        // these columns and a mixed-up column shows.
        const int wide = static_cast<int>(values[(i + 3) % n]);
        node.startvertex = i;
        node.endvertex = wide;
        node.color = static_cast<int>(values[(i + 4) % n]);
        node.walltop = values[(i + 1) % n] / 65536.0;
        node.wallbottom = values[(i + 2) % n] / 65536.0;
        node.tstart = 0.0;
        node.tend = 1.0;
        // Pointers must come out as indexes into the pool, and null as -1. The links form no real
        // tree: node 1 has node 2 in front and node 0 behind. The expected lines simply follow
        // pool order.
        node.pfronttree = i + 1 < n ? &pCompiledLinesegs[i + 1] : nullptr;
        node.pbacktree = i % 3 == 0 ? nullptr : &pCompiledLinesegs[i / 2];
        int ok = 0;
        std::snprintf(line, sizeof line, "%d,%d, %ld,%ld, %ld,%ld, %d,%d, %d\n", node.startvertex, node.endvertex,
                      FixedPoint(node.walltop, &ok), FixedPoint(node.wallbottom, &ok), FixedPoint(node.tstart, &ok),
                      FixedPoint(node.tend, &ok), i + 1 < n ? i + 1 : -1, i % 3 == 0 ? -1 : i / 2, node.color);
        expected += line;
    }
    NumCompiledLinesegs = n;
    expected += "------------------------------\nEnd of file\n------------------------------\n";
    ASSERT_EQ(TreeFitsFixedPoint(), 1);
    EXPECT_EQ(WrittenTree(), expected);
}

TEST_F(Writer, SavesThroughATemporaryFileAndReplacesTheOld)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    std::string path = folder + "/tree.txt";
    {
        std::FILE* old = std::fopen(path.c_str(), "w");
        std::fputs("old contents that are longer than nothing at all\n", old);
        std::fclose(old);
        ::chmod(path.c_str(), 0640);
    }
    ASSERT_EQ(SaveBSPTreeFile(path.c_str(), nullptr, 0), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(path), ReadFile(SourcePath("examples/cross.txt")));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mode given to the old file must carry over to the one that replaces it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(Writer, FailedWriteLeavesTheOldFileAsItWas)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/room.lin"))), nullptr);
    std::string path = folder + "/tree.txt";
    const std::string old = "the tree of an earlier save\n";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(old.c_str(), f);
        std::fclose(f);
    }
    // Files may grow to 64 bytes only: the writes of the new tree fail
    // part-way, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards without
    // privilege.
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit returns an
    // error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handling are back, so a
    // failed check can't leave them changed for later tests.
    int saved_ok = SaveBSPTreeFile(path.c_str(), nullptr, 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(saved_ok, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to write output BSP file");
    EXPECT_EQ(ReadFile(path), old);
    // ls -A lists dot files too, so a leftover temporary would make the count two.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(Writer, SavesThroughASymlinkToTheFileItNames)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    std::string target = folder + "/real.txt";
    std::string link = folder + "/link.txt";
    std::fclose(std::fopen(target.c_str(), "w"));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(SaveBSPTreeFile(link.c_str(), nullptr, 0), 1);
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // A save that renamed its new file over the link itself would leave a regular file here.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), ReadFile(SourcePath("examples/cross.txt")));
}

TEST_F(Writer, ValueWithoutA1616FormSavesNothing)
{
    // The list loads and compiles; only the fixed-point form fails, as 40000 * 65536 = 2621440000
    // exceeds 2147483647.
    ASSERT_NE(LoadAndCompile("0,0,\n40000,0,\n2147483647,0,\n0,1, 8,0, 1\n"), nullptr);
    EXPECT_EQ(TreeFitsFixedPoint(), 0);
    std::string path = folder + "/tree.txt";
    EXPECT_EQ(SaveBSPTreeFile(path.c_str(), nullptr, 0), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Value out of 16.16 range; BSP tree not saved");
    EXPECT_FALSE(FileExists(path));
}

TEST_F(Writer, FailedSavesSayWhy)
{
    ASSERT_NE(LoadAndCompile(ReadFile(SourcePath("examples/cross.lin"))), nullptr);
    struct {
        std::string path;
        const char* message;
    } cases[] = {
        {"/dev/full", "Failed to write output BSP file"},
        {folder, "Failed to open output BSP file"},
        {folder + "/missing/tree.txt", "Failed to open output BSP file"},
    };
    for (const auto& c : cases) {
        // SetUp clears the messages once per test, not once per case.
        messages.clear();
        EXPECT_EQ(SaveBSPTreeFile(c.path.c_str(), nullptr, 0), 0) << c.path;
        ASSERT_EQ(messages.size(), 1u) << c.path;
        EXPECT_EQ(messages[0], c.message) << c.path;
    }
    // /dev/full opens normally and fails each write for lack of space. It must still be a
    // character device afterwards, not replaced by a regular file.
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
