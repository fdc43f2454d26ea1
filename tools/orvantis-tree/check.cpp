// check TREE [LIST]: is the tree file sound, and is it the tree of the
// list?
#include <cstdio>
#include <vector>

#include "src/treecheck.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/orvantis-tree/files.h"
#include "tools/orvantis-tree/usage.h"

namespace orvantis::tree {

// A file with malformed lines can still pass Read, its problems recorded, and then ends as faulty
// here, where diff calls it unreadable.
int RunCheck(int argc, char** argv)
{
    static const option kOptions[] = {{nullptr, 0, nullptr, 0}};
    std::vector<const char*> operands;
    int code = ParseOptions(argc, argv, kOptions, [](int, const char*) { return std::string(); }, operands);
    if (code >= 0)
        return code;
    if (operands.empty() || operands.size() > 2)
        return UsageError("check takes a tree file and, optionally, its line list");

    TreeFile tree;
    if (!tree.Read(operands[0]))
        return kUnreadable;
    bool with_list = operands.size() == 2;
    // The list has to be loaded before the check, because CheckBSPTree is told no more than
    // whether there is one.
    if (with_list && !LoadList(operands[1]))
        return kUnreadable;
    CheckBSPTree(&tree.file(), with_list);
    // Tested before the problems: a check that ran out of memory gives no verdict, so it must end
    // neither as sound nor as faulty.
    if (tree.file().outofmemory) {
        ReportOutOfMemory(tree.name());
        return kUnreadable;
    }
    if (tree.HasProblems()) {
        tree.PrintProblems();
        return kFaulty;
    }
    TREESTATS_TYPE stats;
    MeasureBSPTree(&tree.file(), &stats);
    std::printf("%s: sound: %d nodes, %d vertices, depth %d\n", tree.name().c_str(), stats.nodes,
                tree.file().numvertices, stats.depth);
    return kGood;
}

}  // namespace orvantis::tree
