// Every tree the compile makes passes the check with its list: the
// project's own line lists and random ones, integer and fractional; and
// swapping the subtrees of a node that has a piece clearly on each side
// is caught.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "src/model.h"
#include "src/output.h"
#include "src/treecheck.h"
#include "tests/core/support.h"
#include "tests/tree/tree_support.h"

using namespace orvantis::test;

namespace {

class CompiledTrees : public ::testing::Test {
protected:
    void SetUp() override { ResetModel(); }
};

// The tree file of the compile in the model.
std::string Written()
{
    size_t length = 0;
    char* text = FormatBSPTree(&length);
    std::string tree(text, length);
    FreeWorkMemory(text);
    return tree;
}

// A random list: vertices on a grid of whole numbers or of fractions
// (with negative values, whose 16.16 form is truncated toward zero),
// segments between them, some repeated and some of zero length.
std::string RandomList(std::mt19937& random, bool fractional)
{
    std::uniform_int_distribution<int> coordinate(-100, 100);
    std::uniform_int_distribution<int> fraction(0, 999);
    int vertices = std::uniform_int_distribution<int>(3, 40)(random);
    int segments = std::uniform_int_distribution<int>(1, 40)(random);
    std::ostringstream out;
    out.precision(17);
    for (int i = 0; i < vertices; i++) {
        double x = coordinate(random), y = coordinate(random);
        if (fractional) {
            x += fraction(random) / 997.0;
            y -= fraction(random) / 991.0;
        }
        out << x << ',' << y << ",\n";
    }
    out << "2147483647,0,\n";
    std::uniform_int_distribution<int> vertex(0, vertices - 1);
    for (int i = 0; i < segments; i++) {
        int start = vertex(random), end = vertex(random);
        out << start << ',' << end << ", " << coordinate(random) / 4.0 << ',' << coordinate(random) / 8.0 << ", "
            << vertex(random) % 16 << '\n';
    }
    out << "2147483647,0, 0,0, 0\n";
    return out.str();
}

// Distance of a piece end from a node's line, in the model's doubles:
// negative in front.
double SignedDistance(const LINESEG_TYPE& node, const LINESEG_TYPE& piece, double t)
{
    const VERTEX_TYPE& a = pvertexlist[node.startvertex];
    const VERTEX_TYPE& b = pvertexlist[node.endvertex];
    const VERTEX_TYPE& p = pvertexlist[piece.startvertex];
    const VERTEX_TYPE& q = pvertexlist[piece.endvertex];
    double x = p.x + (q.x - p.x) * t, y = p.y + (q.y - p.y) * t;
    double length = std::hypot(b.x - a.x, b.y - a.y);
    return ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
}

// Whether the subtree below slot holds a piece end at least `distance`
// on the given side of node's line.
bool ClearlyOnSide(const LINESEG_TYPE& node, const LINESEG_TYPE* subtree, bool front, double distance)
{
    std::vector<const LINESEG_TYPE*> pending = {subtree};
    while (!pending.empty()) {
        const LINESEG_TYPE* p = pending.back();
        pending.pop_back();
        if (p == nullptr)
            continue;
        for (double t : {p->tstart, p->tend}) {
            double d = SignedDistance(node, *p, t);
            if (front ? d <= -distance : d >= distance)
                return true;
        }
        pending.push_back(p->pfronttree);
        pending.push_back(p->pbacktree);
    }
    return false;
}

// A node whose line is at least a unit long and whose front and back
// subtrees each hold a piece half a unit or more on their own side: a
// swap of its subtrees misses by far more than 16.16 rounding can.
int NodeWithClearSubtrees()
{
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE& node = pCompiledLinesegs[i];
        const VERTEX_TYPE& a = pvertexlist[node.startvertex];
        const VERTEX_TYPE& b = pvertexlist[node.endvertex];
        if (std::hypot(b.x - a.x, b.y - a.y) >= 1.0 && ClearlyOnSide(node, node.pfronttree, true, 0.5) &&
            ClearlyOnSide(node, node.pbacktree, false, 0.5))
            return i;
    }
    return -1;
}

TEST_F(CompiledTrees, RandomListsPassAndSwappedSubtreesAreCaught)
{
    std::mt19937 random(20240611);
    int compiled = 0, swapped = 0;
    for (int round = 0; round < 600; round++) {
        ResetModel();
        std::string list = RandomList(random, round % 2 == 1);
        if (LoadAndCompile(list) == nullptr)
            continue;
        ASSERT_EQ(TreeFitsFixedPoint(), 1);
        compiled++;
        ReadTree tree(Written());
        CheckBSPTree(&tree.file, 1);
        ASSERT_EQ(Problems(tree.file), std::vector<std::string>{}) << list;

        int node = NodeWithClearSubtrees();
        if (node < 0)
            continue;
        swapped++;
        TREENODE_TYPE& record = tree.file.pnodes[node];
        std::swap(record.front, record.back);
        tree.file.numproblems = 0;
        CheckTreePartition(&tree.file);
        std::vector<std::string> problems = Problems(tree.file);
        ASSERT_FALSE(problems.empty()) << list << "swapped at node " << node;
        for (const std::string& problem : problems)
            EXPECT_EQ(problem.rfind(std::to_string(record.line) + ": ", 0), 0u) << problem;
    }
    // The rounds must have tried what they claim.
    EXPECT_GE(compiled, 590);
    EXPECT_GE(swapped, 300);
}

// The line lists that the project's tests compile, as far as they load
// and compile.
std::vector<std::string> ProjectLists()
{
    std::vector<std::string> lists;
    for (const char* folder : {"examples", "tests/fixtures", "tests/data/freedoom", "tests/scenarios",
                               "tests/stress", "tests/tree/fixtures", "tests/fuzz/corpus"})
        for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder)))
            if (entry.path().extension() == ".lin")
                lists.push_back(entry.path().string());
    return lists;
}

TEST_F(CompiledTrees, TheProjectsListsPass)
{
    int checked = 0;
    for (const std::string& path : ProjectLists()) {
        ResetModel();
        if (LoadAndCompile(ReadFile(path)) == nullptr || !TreeFitsFixedPoint())
            continue;
        checked++;
        ReadTree tree(Written());
        CheckBSPTree(&tree.file, 1);
        EXPECT_EQ(Problems(tree.file), std::vector<std::string>{}) << path;
    }
    EXPECT_GE(checked, 12);
}

}  // namespace
