// orvantis-tree: reads BSP tree files back to check, compare, measure
// and draw them.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/printable.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/orvantis-tree/usage.h"

namespace {

// Printed after kUsageText for --help. The exit statuses described here repeat the values of
// ExitCode in commands.h, and the option defaults and limits those of the commands, so a change
// there needs one here.
const char kHelpText[] =
    "Reads BSP tree files, as the compiler writes them, back.\n"
    "\n"
    "  check   exit 0 and a summary when the tree is sound: its lines as the\n"
    "          writer writes them, every node reached once from node 0, every\n"
    "          piece on its side of each ancestor's line; with LIST.LIN also\n"
    "          its vertices and the pieces of every segment\n"
    "  diff    exit 0 when A and B hold the same tree; else the first lines\n"
    "          that differ; then the nodes, splits and depth of each\n"
    "  stats   nodes, leaves, depth, mean leaf depth, the root's subtrees, and\n"
    "          with LIST.LIN the splits; --json for scripts\n"
    "  draw    the partition as SVG or PNG: splitters clipped to their regions\n"
    "          and shaded by depth, pieces in their colours; --size W[xH]\n"
    "          (default 1024 wide), --depth N (splitters to depth N only)\n"
    "\n"
    "Faults are reported on stderr as FILE:LINE: text.\n"
    "Exit status: 0 sound or the same, 1 unsound or different, 2 a file\n"
    "that cannot be read (or, for diff, stats and draw, does not read as a\n"
    "tree file), 3 a picture not written, 64 wrong usage.\n";

// A command's name as typed and the function that runs it; what run returns becomes the process's
// exit status.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

// main searches this table for the first argument, so a new command needs an entry here as well as
// its declaration in commands.h.
const Command kCommands[] = {
    {"check", orvantis::tree::RunCheck},
    {"diff", orvantis::tree::RunDiff},
    {"stats", orvantis::tree::RunStats},
    {"draw", orvantis::tree::RunDraw},
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace orvantis::tree;
    if (argc < 2)
        return UsageError("a command is needed");
    const char* first = argv[1];
    // Recognised as the first argument alone; an option after a command's name is left to that
    // command.
    if (std::strcmp(first, "--help") == 0) {
        std::fputs(kUsageText, stdout);
        std::fputs(kHelpText, stdout);
        return kGood;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("orvantis-tree %s\n", ORVANTIS_VERSION);
        return kGood;
    }
    // The whole name must match. The command gets the arguments from its own name on: for
    // "orvantis-tree stats --json a.tree", argc 4 becomes 3 and argv[0] is "stats".
    for (const Command& command : kCommands)
        if (std::strcmp(first, command.name) == 0)
            return command.run(argc - 1, argv + 1);
    // The argument is echoed through Printable, as it can hold whatever the user typed.
    return UsageError("unknown command " + orvantis::cli::Printable(first));
}
