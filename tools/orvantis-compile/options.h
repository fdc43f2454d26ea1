// The command line of orvantis-compile.
#pragma once

#include <string>

namespace orvantis::compile {

enum ExitCode { kWritten = 0, kLoadFailed = 1, kCompileFailed = 2, kSaveFailed = 3, kUsage = 64 };

// Standard input and output are named "-".
constexpr const char* kStandardStream = "-";

struct Options {
    bool stats = false;
    bool quiet = false;
    bool pool_auto = false;
    int pool = 0;  // records in each pool; 0 for the default
    int jobs = 0;  // selection threads; 0 for one a core
    std::string input;
    std::string output;
    std::string svg;  // pictures of the compiled tree; "" for none
    std::string png;
};

// Parses the command line. -1 to go on, or the exit code (after --help,
// --version, or a usage error with its message).
int ParseOptions(int argc, char** argv, Options& options);

// Prints "orvantis-compile: why" and the usage lines on stderr; kUsage.
int UsageError(const std::string& why);

}  // namespace orvantis::compile
