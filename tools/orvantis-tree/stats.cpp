// stats [--json] TREE [LIST]: the shape of a tree, and with its line
// list the splits the compile made.
#include <cstdio>
#include <vector>

#include "src/model.h"
#include "src/treecheck.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/orvantis-tree/files.h"
#include "tools/orvantis-tree/usage.h"

namespace orvantis::tree {

namespace {

// One "name: value" pair or a root subtree per line. The last two lines need the list, because
// numlinesegs is the model's count and is filled by LoadList.
void PrintText(const TREESTATS_TYPE& s, bool with_list)
{
    std::printf("nodes: %d\nleaves: %d\ndepth: %d\nmean leaf depth: %.3f\n", s.nodes, s.leaves, s.depth,
                s.meanleafdepth);
    std::printf("root front: %d nodes, height %d\nroot back: %d nodes, height %d\n", s.frontnodes, s.frontheight,
                s.backnodes, s.backheight);
    if (with_list)
        std::printf("segments: %d\nsplits: %d\n", numlinesegs, s.nodes - numlinesegs);
}

// Writes one object on a single line. The part before the optional fields ends without a comma, so
// those bring their own and the object is well formed with or without a list.
void PrintJson(const TREESTATS_TYPE& s, bool with_list)
{
    std::printf("{\"nodes\": %d, \"leaves\": %d, \"depth\": %d, \"mean_leaf_depth\": %.3f, ", s.nodes, s.leaves,
                s.depth, s.meanleafdepth);
    std::printf("\"root_front\": {\"nodes\": %d, \"height\": %d}, \"root_back\": {\"nodes\": %d, \"height\": %d}",
                s.frontnodes, s.frontheight, s.backnodes, s.backheight);
    // Nodes beyond one per segment come from splits: 12 nodes from 9 segments give 3. The figure
    // supposes that the tree was compiled from this list.
    if (with_list)
        std::printf(", \"segments\": %d, \"splits\": %d", numlinesegs, s.nodes - numlinesegs);
    std::printf("}\n");
}

}  // namespace

int RunStats(int argc, char** argv)
{
    static const option kOptions[] = {{"json", no_argument, nullptr, 'j'}, {nullptr, 0, nullptr, 0}};
    bool json = false;
    std::vector<const char*> operands;
    int code = ParseOptions(
        argc, argv, kOptions,
        [&](int, const char*) {
            // --json is the one option in kOptions, so the callback need not look at which it got;
            // a second option would need a test here.
            json = true;
            return std::string();
        },
        operands);
    if (code >= 0)
        return code;
    if (operands.empty() || operands.size() > 2)
        return UsageError("stats takes a tree file and, optionally, its line list");

    TreeFile tree;
    // Comes before the measuring, which is thus given a tree whose structure was found sound.
    if ((code = tree.ReadSound(operands[0])) >= 0)
        return code;
    bool with_list = operands.size() == 2;
    if (with_list && !LoadList(operands[1]))
        return kUnreadable;
    TREESTATS_TYPE stats;
    MeasureBSPTree(&tree.file(), &stats);
    if (json)
        PrintJson(stats, with_list);
    else
        PrintText(stats, with_list);
    return kGood;
}

}  // namespace orvantis::tree
