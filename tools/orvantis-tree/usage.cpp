/*
 * Reports a refused command line on stderr, reason first and then the shared usage text.
 */
#include "tools/orvantis-tree/usage.h"

#include <cstdio>

#include "tools/orvantis-tree/commands.h"

namespace orvantis::tree {

// Being const, this has external linkage only because the header declares it extern.
const char kUsageText[] =
    "usage: orvantis-tree check TREE [LIST.LIN]\n"
    "       orvantis-tree diff A B\n"
    "       orvantis-tree stats [--json] TREE [LIST.LIN]\n"
    "       orvantis-tree draw [--size W[xH]] [--depth N] TREE OUT.svg|OUT.png\n"
    "       orvantis-tree --help | --version\n";

int UsageError(const std::string& why)
{
    // kUsageText ends with its own newline.
    std::fprintf(stderr, "orvantis-tree: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

}  // namespace orvantis::tree
