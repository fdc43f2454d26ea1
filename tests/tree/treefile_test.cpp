// A tree file read back and checked: the table of corruptions, each
// with the lines it must name, on the tree of a '#' of four walls (the
// root's two subtrees both hold pieces off its line; one wall is cut in
// three).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/model.h"
#include "src/treecheck.h"
#include "tests/core/support.h"
#include "tests/tree/tree_support.h"

using namespace orvantis::test;

namespace {

// Lines of tests/tree/fixtures/hash.txt: 5 the vertex count, 6-13 the
// vertices, 17 the node count, 18-25 the nodes (node i at line 18 + i).
//   18: root H1, front 3, back 5       22: V1 middle piece (node 4)
//   19: H2 left piece, front 4, back 7 23: V2 upper piece, front 6, back 1
//   20: V1 lower piece                 24: H2 right piece
//   21: V2 lower piece, back 2         25: V1 upper piece
std::string Hash()
{
    return ReadFile(SourcePath("tests/tree/fixtures/hash.txt"));
}

struct Corruption {
    const char* name;
    int line;                  // the line replaced, or kept up to for a cut
    const char* text;          // its new text; null to cut the file there
    bool with_list;
    std::vector<std::string> problems;
};

class TreeFile : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }

    // The problems of the text checked as orvantis-tree check does.
    std::vector<std::string> Check(const std::string& text, bool with_list)
    {
        if (with_list) {
            EXPECT_EQ(ReadText(ReadFile(SourcePath("tests/tree/fixtures/hash.lin"))), READ_LOADED);
        }
        ReadTree tree(text);
        CheckBSPTree(&tree.file, with_list);
        EXPECT_FALSE(tree.file.outofmemory);
        return Problems(tree.file);
    }
};

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(TreeFile, TheFixtureAndItsWindowsFormAreSound)
{
    EXPECT_EQ(Check(Hash(), true), std::vector<std::string>{});
    std::string crlf;
    for (char c : Hash())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Check(crlf, true), std::vector<std::string>{});
}

TEST_F(TreeFile, EachCorruptionNamesItsLines)
{
    const Corruption table[] = {
        {"child out of range", 19, "2,3, 524288,0, 0,43691, 4,8, 2", false,
         {"19: Child index out of range", "25: Node not reached from the root"}},
        {"own child", 22, "4,5, 425984,-131071, 21845,43691, 4,-1, 3", false, {"22: Node is its own child"}},
        {"second parent", 20, "4,5, 425984,-131071, 0,21845, -1,4, 3", false,
         {"20: Child already has a parent at line 19"}},
        {"root as a child", 25, "4,5, 425984,-131071, 43691,65536, 0,-1, 3", false,
         {"25: Root node is named as a child"}},
        {"unreachable node", 23, "6,7, 425984,-131071, 21845,65536, -1,1, 4", false,
         {"24: Node not reached from the root"}},
        {"vertex index out of range", 24, "2,8, 524288,0, 43691,65536, -1,-1, 2", false,
         {"24: Vertex index out of range"}},
        {"tstart after tend", 22, "4,5, 425984,-131071, 43692,43691, -1,-1, 3", false,
         {"22: Piece starts after its end"}},
        {"parameter past 65536", 25, "4,5, 425984,-131071, 43691,65537, -1,-1, 3", false,
         {"25: Piece parameter outside 0 to 65536"}},
        {"unreadable node line", 21, "6,7, 425984,-131071, 0,21845, -1,2 4", false, {"21: Unreadable node line"}},
        {"fraction", 8, "0,1310720.5", false, {"8: Value is not an integer"}},
        {"leading zero", 7, "01966080,655360", false, {"7: Unreadable vertex line"}},
        {"past 32 bits", 6, "0,2147483648", false, {"6: Number out of 32-bit range"}},
        {"node count", 17, "# nodes:, 9", false, {"17: Node count does not match the 8 node lines"}},
        {"vertex count", 5, "# vertices:, 7", false, {"5: Vertex count does not match the 8 vertex lines"}},
        {"truncated", 22, nullptr, false, {"23: File ends before its trailer"}},
        {"another version", 1, "2D BSP Tree Version, 2", false, {"1: Unsupported tree file version 2"}},
        {"a line list", 1, "0,10,", false, {"1: Not a BSP tree file"}},
        {"section heading", 15, "Node section", false, {"15: Expected \"Nodes section\""}},
        {"text after the trailer", 28, "------------------------------\nmore", false, {"29: Text after the trailer"}},
        {"subtrees swapped", 18, "0,1, 524288,0, 0,65536, 5,3, 1", false,
         {"18: Front subtree reaches behind this node's line at line 23",
          "18: Back subtree reaches in front of this node's line at line 21"}},
        // The moved piece now ends 1.5 units past H2's line, beyond what
        // rounding leaves it.
        {"piece moved by one unit", 22, "4,5, 425984,-131071, 21846,43692, -1,-1, 3", true,
         {"19: Front subtree reaches behind this node's line at line 22",
          "20: Piece does not meet the pieces beside it on its segment",
          "22: Piece does not meet the pieces beside it on its segment",
          "25: Piece does not meet the pieces beside it on its segment"}},
        {"vertex moved by one unit", 6, "1,655360", true, {"6: Vertex differs from the line list's"}},
        {"colour changed", 24, "2,3, 524288,0, 43691,65536, -1,-1, 5", true,
         {"19: Piece does not meet the pieces beside it on its segment",
          "24: Node is no piece of a segment of the line list"}},
    };
    for (const Corruption& c : table) {
        std::string text = c.text != nullptr ? ReplaceLine(Hash(), c.line, c.text) : KeepLines(Hash(), c.line);
        EXPECT_EQ(Check(text, c.with_list), Sorted(c.problems)) << c.name;
    }
}

TEST_F(TreeFile, AMissingLineEndIsNamed)
{
    std::string text = Hash();
    text.pop_back();
    EXPECT_EQ(Check(text, false), std::vector<std::string>{"28: Last line has no line end"});
    // Cut inside a node line: the line is not read as one.
    text = Hash().substr(0, Hash().find("-1,-1, 3\n"));
    EXPECT_EQ(Check(text, false), std::vector<std::string>{"20: File ends before its trailer"});
}

TEST_F(TreeFile, ACycleAwayFromTheRootIsNamedOnce)
{
    // The root lets go of node 3 (line 21), and node 2 (line 20) names
    // its parent 3 as its child: 2 and 3 form a cycle of their own.
    std::string text = ReplaceLine(Hash(), 20, "4,5, 425984,-131071, 0,21845, 3,-1, 3");
    text = ReplaceLine(text, 18, "0,1, 524288,0, 0,65536, -1,5, 1");
    EXPECT_EQ(Check(text, false), std::vector<std::string>{"20: Nodes form a cycle that the root does not reach"});
}

TEST_F(TreeFile, AListWithAnotherSegmentIsNotCovered)
{
    std::string list = ReadFile(SourcePath("tests/tree/fixtures/hash.lin"));
    list.insert(list.find("2147483647,0, 0,0, 0"), "0,7, 1,0, 9\n");
    ASSERT_EQ(ReadText(list), READ_LOADED);
    ReadTree tree(Hash());
    CheckBSPTree(&tree.file, 1);
    EXPECT_EQ(Problems(tree.file), std::vector<std::string>{"17: Segment 5 of the line list has no piece in the tree"});
}

TEST_F(TreeFile, PlacedTreeHasTheReadersClipFrame)
{
    // The bounds and the clip vertices of the list loaded and of its
    // tree placed are the same to the bit.
    ASSERT_EQ(ReadText(ReadFile(SourcePath("examples/room.lin"))), READ_LOADED);
    std::vector<VERTEX_TYPE> loaded(pvertexlist + realnumvertices, pvertexlist + numvertices);
    int bounds[4] = {lineListMinX, lineListMaxX, lineListMinY, lineListMaxY};
    ResetModel();
    ReadTree tree(ReadFile(SourcePath("examples/room.txt")));
    CheckTreeStructure(&tree.file);
    ASSERT_TRUE(tree.file.structuresound);
    ASSERT_EQ(PlaceBSPTree(&tree.file), 1);
    EXPECT_EQ(realnumvertices, 6);
    ASSERT_EQ(numvertices, 10);
    int placed[4] = {lineListMinX, lineListMaxX, lineListMinY, lineListMaxY};
    EXPECT_TRUE(std::equal(bounds, bounds + 4, placed));
    for (size_t i = 0; i < loaded.size(); i++) {
        EXPECT_EQ(pvertexlist[realnumvertices + i].x, loaded[i].x) << i;
        EXPECT_EQ(pvertexlist[realnumvertices + i].y, loaded[i].y) << i;
    }
    EXPECT_EQ(NumCompiledLinesegs, 5);
    EXPECT_EQ(pCompiledLinesegs[0].pbacktree, &pCompiledLinesegs[3]);
    EXPECT_EQ(pCompiledLinesegs[0].pfronttree, nullptr);
    EXPECT_EQ(pCompiledLinesegs[3].tend, 1.0);
}

}  // namespace
