// The command line of orvantis-import.
#ifndef ORVANTIS_TOOLS_IMPORT_OPTIONS_H
#define ORVANTIS_TOOLS_IMPORT_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

namespace orvantis::importer {

enum ExitCode { kDone = 0, kFailed = 1, kUnreadable = 2, kUsage = 64 };

struct Options {
    std::string wad;
    std::vector<std::string> maps;  // as the user wrote them; empty: every map
    std::string folder;             // empty: the current folder
    bool to_stdout = false;         // `-`: the one map named goes to standard output
    bool list = false;
};

// orvantis-import [--list] WAD [MAP...] [-o DIR | -]. Fills options and
// returns -1 to go on, or the exit code once --help, --version or a usage
// error has been answered on out or err.
int parse_arguments(int argc, char** argv, Options& options, std::FILE* out, std::FILE* err);

}  // namespace orvantis::importer

#endif
