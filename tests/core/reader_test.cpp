// The line-list reader: the worked room, every failure with its reset,
// and the records that are only partly readable.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "src/model.h"
#include "src/scan.h"
#include "tests/common/model_reset.h"
#include "tests/core/support.h"

using namespace orvantis::test;

namespace {

// Six vertices, the 2147483647 record that ends their section, five segments and the same marker
// again. The last wall has its own top, bottom and colour (32, 8, 12), so a mixed-up field shows.
const char kRoom[] =
    "0,-19.75,\n99.5,-19.75,\n99.5,60,\n0,60,\n50,20,\n50,40,\n2147483647,0,\n"
    "0,1, 64,0, 3\n1,2, 64,0, 3\n2,3, 64,0, 3\n3,0, 64,0, 3\n4,5, 32,8, 12\n"
    "2147483647,0, 0,0, 0\n";

// One record a line and no end marker, so record n stands on line n and a caller that wants
// segments adds the marker itself.
std::string Vertices(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += std::to_string(i) + "," + std::to_string(i % 7) + ",\n";
    return text;
}

// The same segment n times; it needs only vertices 0 and 1, so Vertices(2) is enough in front of
// it.
std::string Segments(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "0,1, 8,0, 1\n";
    return text;
}

// The reader works on global pools, counts and messages, so each test has to start from a reset
// model. Tests that load twice without a reset in between do so to see what the first load leaves.
class Reader : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

TEST_F(Reader, LoadsTheWorkedRoom)
{
    ASSERT_EQ(ReadText(kRoom), READ_LOADED);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(realnumvertices, 6);
    // The 6 vertices of the file and the 4 clip vertices appended after them, at 6 to 9.
    EXPECT_EQ(numvertices, 10);
    EXPECT_EQ(numlinesegs, 5);
    EXPECT_EQ(lineListMinX, 0);
    EXPECT_EQ(lineListMaxX, 100);
    EXPECT_EQ(lineListMinY, -20);
    EXPECT_EQ(lineListMaxY, 60);
    // The clip corners lie outside the bounds by a twentieth of the span: x spans 0 to 100, so 5
    // on each side; y spans -20 to 60, so 4, giving -24 and 64.
    struct {
        int index, global;
        double x, y;
    } clips[] = {{6, ClipTopLeftVertex, -5, -24},
                 {7, ClipTopRightVertex, 105, -24},
                 {8, ClipBottomLeftVertex, -5, 64},
                 {9, ClipBottomRightVertex, 105, 64}};
    for (const auto& c : clips) {
        EXPECT_EQ(c.global, c.index);
        EXPECT_EQ(pvertexlist[c.index].x, c.x);
        EXPECT_EQ(pvertexlist[c.index].y, c.y);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(plineseglist[i].pnextlineseg, i < 4 ? &plineseglist[i + 1] : nullptr);
        EXPECT_EQ(plineseglist[i].tstart, 0.0);
        EXPECT_EQ(plineseglist[i].tend, 1.0);
    }
    EXPECT_EQ(plineseglist[4].walltop, 32);
    EXPECT_EQ(plineseglist[4].wallbottom, 8);
    EXPECT_EQ(plineseglist[4].color, 12);
    EXPECT_EQ(pvertexlist[1].x, 99.5);
    EXPECT_EQ(pvertexlist[0].y, -19.75);
}

struct FailureCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string text;
    const char* message;
    long line; // where the reader stopped
};

class ReaderFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override { ResetModel(); }
};

TEST_P(ReaderFailure, ShowsItsMessageAndEmptiesTheLists)
{
    const FailureCase& c = GetParam();
    ASSERT_EQ(ReadText(c.text), READ_FAILED);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
    EXPECT_EQ(LineFileLine, c.line);
    EXPECT_EQ(numvertices, 0);
    EXPECT_EQ(numlinesegs, 0);
    // A failed load must drop this flag as well as the lists.
    EXPECT_EQ(ReadingLineFile, 0);
}

const std::string kOneVertexPair = "0,0,\n10,0,\n2147483647,0,\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderFailure,
    ::testing::Values(
        FailureCase{"EmptyFile", "", "Vertex list is empty", 1},
        FailureCase{"OnlyTheVertexMarker", "2147483647,0,\n0,1, 1,1, 1\n", "Vertex list is empty", 1},
        FailureCase{"VerticesOnly", "0,0,\n1,1,\n", "Lineseg list is empty", 3},
        FailureCase{"VerticesAndMarkerOnly", kOneVertexPair, "Lineseg list is empty", 4},
        FailureCase{"SegmentMarkerFirst", kOneVertexPair + "2147483647,0, 0,0, 0\n", "Lineseg list is empty", 4},
        FailureCase{"TextInVertexSection", "Room walls\n0,0,\n", "Too many vertices; emptying list", 1},
        FailureCase{"TextInSegmentSection", kOneVertexPair + "walls\n", "Too many linesegs; emptying list", 4},
        FailureCase{"CommaAfterColour", kOneVertexPair + "0,1, 8,0, 3,\n", "Too many linesegs; emptying list", 4},
        FailureCase{"BlankBeforeVertexComma", "0 ,0,\n", "Too many vertices; emptying list", 1},
        FailureCase{"BlankBeforeSegmentComma", kOneVertexPair + "0 ,1, 8,0, 3\n", "Too many linesegs; emptying list",
                    4},
        FailureCase{"TooManyVertexRecords", Vertices(1000), "Too many vertices; emptying list", 1000},
        FailureCase{"ClipVerticesOverflow", Vertices(996) + "2147483647,0,\n", "Too many vertices; emptying list",
                    997},
        FailureCase{"TooManySegments", Vertices(2) + "2147483647,0,\n" + Segments(1000),
                    "Too many linesegs; emptying list", 1003},
        FailureCase{"NegativeVertexIndex", kOneVertexPair + "0,-1, 8,0, 3\n",
                    "Segment refers to a missing vertex; emptying list", 4},
        FailureCase{"IndexPastTheFile", kOneVertexPair + "0,1, 8,0, 3\n1,2, 8,0, 3\n",
                    "Segment refers to a missing vertex; emptying list", 5},
        FailureCase{"IndexOfAClipVertex", kOneVertexPair + "0,5, 8,0, 3\n",
                    "Segment refers to a missing vertex; emptying list", 4},
        FailureCase{"NanCoordinate", "nan,0,\n", "Number out of range; emptying list", 1},
        FailureCase{"InfiniteCoordinate", "0,-Infinity,\n", "Number out of range; emptying list", 1},
        FailureCase{"HugeCoordinate", "1000000000.5,0,\n", "Number out of range; emptying list", 1},
        FailureCase{"OverflowingExponent", "1e400,0,\n", "Number out of range; emptying list", 1},
        FailureCase{"HugeWallTop", kOneVertexPair + "0,1, 2e9,0, 3\n", "Number out of range; emptying list", 4},
        FailureCase{"StartPastInt32IsNoMarker", kOneVertexPair + "2147483648,0, 0,0, 0\n",
                    "Number out of range; emptying list", 4},
        FailureCase{"ColourPastInt32", kOneVertexPair + "0,1, 8,0, -2147483649\n",
                    "Number out of range; emptying list", 4},
        FailureCase{"EndIndexOfTwentyDigits", kOneVertexPair + "0,99999999999999999999, 8,0, 3\n",
                    "Number out of range; emptying list", 4}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Reader, VertexLimitsAtTheEdges)
{
    const std::string one_segment = "2147483647,0,\n0,1, 8,0, 1\n";
    // 995 vertices and 4 clip vertices make 999, the most that load.
    ASSERT_EQ(ReadText(Vertices(995) + one_segment), READ_LOADED);
    EXPECT_EQ(realnumvertices, 995);
    EXPECT_EQ(numvertices, 999);

    // 996 fail while the clip vertices are appended, resetting realnumvertices too.
    ASSERT_EQ(ReadText(Vertices(996) + one_segment), READ_FAILED);
    EXPECT_EQ(realnumvertices, 0);

    // 1000 records fail while counting, before realnumvertices is touched.
    ASSERT_EQ(ReadText(Vertices(995) + one_segment), READ_LOADED);
    // The load just before puts 995 back into realnumvertices; after the failure above it was 0,
    // and an untouched count could not be told from a cleared one.
    ASSERT_EQ(ReadText(Vertices(1000)), READ_FAILED);
    EXPECT_EQ(realnumvertices, 995);
}

TEST_F(Reader, NineHundredNinetyNineSegmentsLoad)
{
    // The most that load; TooManySegments in the table has one more. The links are checked at the
    // end of the chain, where the last record must point nowhere.
    ASSERT_EQ(ReadText(Vertices(2) + "2147483647,0,\n" + Segments(999)), READ_LOADED);
    EXPECT_EQ(numlinesegs, 999);
    EXPECT_EQ(plineseglist[998].pnextlineseg, nullptr);
    EXPECT_EQ(plineseglist[997].pnextlineseg, &plineseglist[998]);
}

TEST_F(Reader, VerticesOnlyKeepTheirBoundsAndClipVertices)
{
    // Bounds round outwards: -0.5 goes down to -1, where truncation would give 0, and 99.5 goes up
    // to 100. They and the clip vertices, here 2 to 5, are set before the segment section is found
    // empty, so they outlast the failure.
    ASSERT_EQ(ReadText("-0.5,3,\n99.5,7,\n"), READ_FAILED);
    EXPECT_EQ(realnumvertices, 2);
    EXPECT_EQ(lineListMinX, -1);
    EXPECT_EQ(lineListMaxX, 100);
    EXPECT_EQ(lineListMinY, 3);
    EXPECT_EQ(lineListMaxY, 7);
    EXPECT_EQ(ClipBottomRightVertex, 5);
}

TEST_F(Reader, EqualWholeNumberXGivesNoMargin)
{
    ASSERT_EQ(ReadText("4,0,\n4,10,\n2147483647,0,\n0,1, 1,0, 1\n"), READ_LOADED);
    EXPECT_EQ(lineListMinX, 4);
    EXPECT_EQ(lineListMaxX, 4);
    // The x span is 0, so its twentieth is 0 and all four clip vertices share x = 4. The y span of
    // 10 still gives a margin of 0.5.
    for (int i = 2; i < 6; i++)
        EXPECT_EQ(pvertexlist[i].x, 4.0);
    EXPECT_EQ(pvertexlist[ClipTopLeftVertex].y, -0.5);
}

TEST_F(Reader, BoundsOfFarApartCoordinatesDoNotOverflow)
{
    // Both ends are at the largest coordinate known to load here; HugeCoordinate fails half a unit
    // above it. The span of 2000000000 gives a margin of 100000000.
    ASSERT_EQ(ReadText("-1000000000,-1000000000,\n1000000000,1000000000,\n2147483647,0,\n0,1, 1,0, 1\n"),
              READ_LOADED);
    EXPECT_EQ(pvertexlist[ClipTopLeftVertex].x, -1100000000.0);
    EXPECT_EQ(pvertexlist[ClipBottomRightVertex].y, 1100000000.0);
}

TEST_F(Reader, VertexMarkerWithoutItsYTakesTheFirstSegmentField)
{
    ASSERT_EQ(ReadText("0,0,\n10,0,\n0,10,\n2147483647,\n2,1, 0,2, 5\n"), READ_LOADED);
    // "2," became the marker's y, so the record is read from "1," on and
    // stops where it finds no comma after 5; its colour keeps the zero.
    ASSERT_EQ(numlinesegs, 1);
    // The fields of "2,1, 0,2, 5" have moved up by one: 1 is the start, 0 the end, 2 the top and 5
    // the bottom. Three vertices are given, so both indexes are valid.
    EXPECT_EQ(plineseglist[0].startvertex, 1);
    EXPECT_EQ(plineseglist[0].endvertex, 0);
    EXPECT_EQ(plineseglist[0].walltop, 2);
    EXPECT_EQ(plineseglist[0].wallbottom, 5);
    EXPECT_EQ(plineseglist[0].color, 0);
}

TEST_F(Reader, WhiteSpaceAndLineEndsAreFree)
{
    // The marker shares a line with a vertex, the segment is spread over several lines, and the
    // file ends right after the colour without a line end.
    ASSERT_EQ(ReadText("  0,0,\r\n\t10,0,    2147483647,0,\r\n0,1,64,0,\n\n   3"), READ_LOADED);
    EXPECT_EQ(numlinesegs, 1);
    EXPECT_EQ(plineseglist[0].walltop, 64);
    EXPECT_EQ(plineseglist[0].color, 3);
}

TEST_F(Reader, TextAfterTheSegmentMarkerIsNeverRead)
{
    // The marker is recognised by its first field alone, with no comma after it. Were the rest
    // read, it would fail the load.
    ASSERT_EQ(ReadText(kOneVertexPair + "0,1, 8,0, 3\n2147483647\nnan garbage 1e999 ,,,\n"), READ_LOADED);
    EXPECT_EQ(numlinesegs, 1);
}

TEST_F(Reader, PartlyReadRecordsKeepWhatTheRecordHeld)
{
    // No reset between the two loads: the second depends on what the first left in record 0. The
    // start vertex is 1 here and 0 there, so the converted field can be told from the kept ones.
    ASSERT_EQ(ReadText(kOneVertexPair + "1,1, 16,4, 9\n0,1, 8,0, 3\n"), READ_LOADED);
    // Record 0 of the second file converts only its start vertex; the
    // other fields stay from the first file.
    ASSERT_EQ(ReadText("5,5,\n6,6,\n2147483647,0,\n0"), READ_LOADED);
    EXPECT_EQ(numlinesegs, 1);
    EXPECT_EQ(plineseglist[0].startvertex, 0);
    EXPECT_EQ(plineseglist[0].endvertex, 1);
    EXPECT_EQ(plineseglist[0].walltop, 16);
    EXPECT_EQ(plineseglist[0].wallbottom, 4);
    EXPECT_EQ(plineseglist[0].color, 9);
    // The first load linked this record to record 1; the link must be cut even though other fields
    // stay.
    EXPECT_EQ(plineseglist[0].pnextlineseg, nullptr);
}

TEST_F(Reader, AnEarlierEndMarkerStillEndsTheSection)
{
    // The marker is stored in the pool like a segment, here as record 1.
    ASSERT_EQ(ReadText(kOneVertexPair + "0,1, 8,0, 3\n2147483647,0, 0,0, 0\n"), READ_LOADED);
    // Record 1 holds the earlier marker; the text leaves it untouched.
    ASSERT_EQ(ReadText(kOneVertexPair + "1,0, 4,0, 2\nwalls\n"), READ_LOADED);
    // In TextInSegmentSection the same word fails the load. Here it converts nothing, record 1
    // still has the marker as its start vertex, and the list ends after one segment.
    EXPECT_EQ(numlinesegs, 1);
}

TEST_F(Reader, FolderReadAsAFileIsAReadError)
{
    // On Linux a directory can be opened for reading; it is the first read that fails. The error
    // therefore reaches the reader, not fopen.
    std::FILE* folder = std::fopen("/", "r");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(ReadLineList(folder), READ_FAILED);
    std::fclose(folder);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to read input line file");
}

// A stream that gives its text in pieces of a few characters, then fails
// (EIO) on every read after it.
struct FailingStream {
    std::string text;
    // Characters handed out so far; never more than the text holds.
    size_t given = 0;
};

// The read function of a fopencookie stream: it returns the number of bytes given, 0 for the end
// of the file and -1 for an error.
ssize_t ReadThenFail(void* cookie, char* buffer, size_t size)
{
    FailingStream* stream = static_cast<FailingStream*>(cookie);
    // An empty text fails on the very first read. Returning 0 here would look like a normal end of
    // file.
    if (stream->given == stream->text.size()) {
        errno = EIO;
        return -1;
    }
    // At most 5 characters a call, so records are cut across reads. The first case, 10 characters
    // long, arrives in two reads and the third fails.
    const size_t n = std::min<size_t>({size, 5, stream->text.size() - stream->given});
    std::memcpy(buffer, stream->text.data() + stream->given, n);
    stream->given += n;
    return static_cast<ssize_t>(n);
}

TEST_F(Reader, ReadErrorAfterTextFailsWhereTheTextEnds)
{
    // The records before the failure are read; the failure is reported at
    // the line where the text stops, wherever in a record that is.
    const struct {
        const char* text;
        // One more than the line ends in the text: two give 3, three give 4, none gives 1.
        long line;
    } cases[] = {
        {"0,0,\n1,0,\n", 3},
        {"0,0,\n1,0,\n2147483647,0,\n0,1, 8", 4},
        {"", 1},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole test, but each case expects exactly one message.
        ResetModel();
        FailingStream stream{c.text};
        // Only reading is provided. The stream uses the FailingStream above through its address,
        // so the file is closed before that goes out of scope.
        cookie_io_functions_t functions = {ReadThenFail, nullptr, nullptr, nullptr};
        std::FILE* f = fopencookie(&stream, "r", functions);
        ASSERT_NE(f, nullptr);
        // EXPECT, not ASSERT: a wrong result must still reach the fclose below.
        EXPECT_EQ(ReadLineList(f), READ_FAILED) << c.text;
        std::fclose(f);
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], "Failed to read input line file") << c.text;
        EXPECT_EQ(LineFileLine, c.line) << c.text;
        EXPECT_EQ(numvertices, 0);
        EXPECT_EQ(numlinesegs, 0);
    }
}

TEST_F(Reader, ReloadAfterACompileKeepsTheCompiledTree)
{
    ASSERT_NE(LoadAndCompile(kRoom), nullptr);
    int nodes = NumCompiledLinesegs;
    // A copy, not a pointer, so that it keeps the values from before the reload.
    LINESEG_TYPE root = pCompiledLinesegs[0];
    ASSERT_EQ(ReadText("0,0,\n1,0,\n2147483647,0,\n0,1, 1,0, 1\n"), READ_LOADED);
    EXPECT_EQ(NumCompiledLinesegs, nodes);
    EXPECT_EQ(pCompiledLinesegs[0].startvertex, root.startvertex);
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree, root.pfronttree);
    EXPECT_EQ(numlinesegs, 1);
}

// Records read whole in place and read field by field leave the same
// model, to the bit, whatever form their fields take.
TEST_F(Reader, RecordsReadWholeReadAsFieldByField)
{
    // A text need not load: 1234567890123456 is past the coordinate limit, and both ways must then
    // fail alike. Where the vertex marker has no y, the first segment field is taken for it and
    // the rest move up by one, so in the last text 1e999 stands where an end vertex is read.
    const std::string records[] = {
        kRoom,
        "+1,-2,\n-0,+0,\n 3 ,4,\n5,6\n,7,8,\n2147483647,\n0,1, 5,0, 7\n1,2,5,0,7\n-0,+1, -0.5,.5, -3\n",
        "1e3,2,\n0x10,1,\n.5,5.,\n1.5.5,2,\ninf,nan,\n2147483647,\n0,1, 1E2,0x1p3, 2\n",
        "1234567890123456,0.0000000000000001,\n123456789012345,1,\n2147483647,\n"
        "0,1, 12345678901234567890,1, 2\n1,0, 8,0, 99999999999999999999\n",
        "0,0,\r\n\t10,0,  \v\f 2147483647,0,\r\n0,1,64,0,\n\n   3\n0 , 1, 8,0, 3\n0,1, 8 ,0, 3\n",
        "0,0,\n1,1,\n2147483647,\n0,1, 8,0,\n0,1, 8,0, 3",
        "0,0,\n1,1,\n2147483647,\n0,- 1, 8,0, 3\n0,1, - 8,0, 3\n0,1, 8,0, +\n",
        "0,0,\n1,1,\n2147483647,\n0,1, 8,0, 3\n7,1, 8,0, 3\n",
        "0,0,\n1,1,\n2147483647,\n0,1, 1e999,0, 3\n",
    };
    for (const std::string& text : records) {
        ResetModel();
        const int whole = ReadText(text);
        // Taken before the next reset clears the pools and messages it is built from.
        const std::string state = LoadedModelState(messages);
        ResetModel();
        // 0 selects reading field by field. The switch is global, so it goes back to 1 at once,
        // before the checks and the next text.
        PlainRecords = 0;
        const int fields = ReadText(text);
        PlainRecords = 1;
        EXPECT_EQ(whole, fields) << text;
        // The states hold both pools whole as raw bytes; EXPECT_EQ would print them on a mismatch,
        // so only the text is shown.
        EXPECT_TRUE(LoadedModelState(messages) == state) << text;
    }
}

}  // namespace
