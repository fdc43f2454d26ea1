#include "tools/orvantis-tree/usage.h"

#include <cstdio>

#include "tools/common/printable.h"
#include "tools/orvantis-tree/commands.h"

namespace orvantis::tree {

const char kUsageText[] =
    "usage: orvantis-tree check TREE [LIST.LIN]\n"
    "       orvantis-tree diff A B\n"
    "       orvantis-tree stats [--json] TREE [LIST.LIN]\n"
    "       orvantis-tree draw [--size W[xH]] [--depth N] TREE OUT.svg|OUT.png\n"
    "       orvantis-tree --help | --version\n";

int UsageError(const std::string& why)
{
    std::fprintf(stderr, "orvantis-tree: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

std::string OptionError(int result, char** argv)
{
    std::string arg = cli::Printable(argv[optind - 1]);
    if (result == ':')
        return std::string("option ") + arg + " needs a value";
    if (optopt != 0)
        return std::string("unknown option -") + static_cast<char>(optopt);
    return std::string("unknown option ") + arg;
}

}  // namespace orvantis::tree
