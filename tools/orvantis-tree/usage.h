// Usage messages and option parsing shared by the commands.
#pragma once

#include <string>
#include <vector>

#include "tools/common/options.h"

namespace orvantis::tree {

extern const char kUsageText[];

// "orvantis-tree: why", the usage, and the usage status.
int UsageError(const std::string& why);

// Parses the options of one command with getopt_long (argv[0] being the
// command); every option seen is handed to take, which returns "" or
// why it is wrong. The operands are left in operands. -1 to go on, or
// the exit status of a usage error.
template <typename Take>
int ParseOptions(int argc, char** argv, const option* options, Take take, std::vector<const char*>& operands)
{
    // Every command parses afresh from argv[1].
    optind = 0;
    opterr = 0;
    for (;;) {
        int result = getopt_long(argc, argv, ":", options, nullptr);
        if (result == -1)
            break;
        if (result == '?' || result == ':')
            return UsageError(cli::OptionError(result, argv, options));
        std::string why = take(result, optarg);
        if (!why.empty())
            return UsageError(why);
    }
    for (int i = optind; i < argc; ++i)
        operands.push_back(argv[i]);
    return -1;
}

}  // namespace orvantis::tree
