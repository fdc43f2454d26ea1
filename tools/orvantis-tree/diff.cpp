// diff A B: are two tree files the same tree (the same vertices, the
// same nodes in the same order)? The first difference, then the shape of
// each.
#include <cstdio>
#include <vector>

#include "src/treecheck.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/orvantis-tree/files.h"
#include "tools/orvantis-tree/usage.h"

namespace orvantis::tree {

namespace {

// The line where the trees differ, as the writer writes it.
struct Line {
    long number;
    char text[160];
};

// Rebuilds the line from the tree's values, so both sides appear in the same form, and takes the
// number from the position kept with the vertex, node or count. index matters for a vertex or a
// node and is ignored for the two counts.
Line DifferingLine(const BSPTREEFILE_TYPE& tree, int kind, int index)
{
    Line line{};
    switch (kind) {
    case TREES_DIFFER_IN_VERTEX_COUNT:
        line.number = tree.vertexcountline;
        std::snprintf(line.text, sizeof line.text, "# vertices:, %d", tree.numvertices);
        break;
    case TREES_DIFFER_IN_VERTEX:
        line.number = tree.pvertices[index].line;
        FormatTreeVertexLine(&tree.pvertices[index], line.text, sizeof line.text);
        break;
    case TREES_DIFFER_IN_NODE_COUNT:
        line.number = tree.nodecountline;
        std::snprintf(line.text, sizeof line.text, "# nodes:, %d", tree.numnodes);
        break;
    // What is left is a differing node. TREES_SAME would land here too, so the caller has to rule
    // it out first.
    default:
        line.number = tree.pnodes[index].line;
        FormatTreeNodeLine(&tree.pnodes[index], line.text, sizeof line.text);
        break;
    }
    return line;
}

void PrintSummary(const TreeFile& tree)
{
    TREESTATS_TYPE stats;
    MeasureBSPTree(&tree.file(), &stats);
    // Each split puts one segment into one more node, so the surplus of nodes over segments is the
    // number of splits: 10 nodes from 8 segments make 2.
    int splits = tree.file().numnodes - stats.segments;
    std::printf("%s: %d nodes, %d split%s, depth %d\n", tree.name().c_str(), tree.file().numnodes, splits,
                splits == 1 ? "" : "s", stats.depth);
}

}  // namespace

int RunDiff(int argc, char** argv)
{
    static const option kOptions[] = {{nullptr, 0, nullptr, 0}};
    std::vector<const char*> operands;
    int code = ParseOptions(argc, argv, kOptions, [](int, const char*) { return std::string(); }, operands);
    if (code >= 0)
        return code;
    if (operands.size() != 2)
        return UsageError("diff takes two tree files");

    TreeFile a, b;
    if (!a.Read(operands[0]) || !b.Read(operands[1]))
        return kUnreadable;
    // Values compare only when every line read.
    bool readable = true;
    // Both trees are looked at before leaving, so one run prints the problems of both.
    for (const TreeFile* tree : {&a, &b}) {
        if (!tree->ReadsAsTree()) {
            tree->PrintProblems();
            readable = false;
        }
    }
    if (!readable)
        return kUnreadable;
    int index;
    int kind = FindTreeDifference(&a.file(), &b.file(), &index);
    if (kind != TREES_SAME) {
        // The same kind and index serve both trees: if vertex 4 differs, vertex 4 of each is
        // printed, with the line it has in its own file.
        Line in_a = DifferingLine(a.file(), kind, index);
        Line in_b = DifferingLine(b.file(), kind, index);
        std::printf("%s:%ld: %s\n%s:%ld: %s\n", a.name().c_str(), in_a.number, in_a.text, b.name().c_str(),
                    in_b.number, in_b.text);
    }
    // The shapes are printed whether or not the trees differ; the exit code alone depends on kind.
    PrintSummary(a);
    PrintSummary(b);
    return kind == TREES_SAME ? kGood : kFaulty;
}

}  // namespace orvantis::tree
