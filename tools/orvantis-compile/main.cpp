// orvantis-compile: loads a line list, compiles it plainly and saves the
// BSP tree, with no display. The same reader, compiler and writer as the
// desktop program; every message it would show goes to stderr.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/compiler.h"
#include "src/model.h"
#include "src/output.h"
#include "tools/orvantis-compile/messages.h"

namespace {

enum ExitCode { kWritten = 0, kLoadFailed = 1, kCompileFailed = 2, kSaveFailed = 3, kUsage = 64 };

const char kUsageText[] =
    "usage: orvantis-compile [--stats] INPUT.LIN OUTPUT.TXT\n"
    "       orvantis-compile --help | --version\n";

const char kHelpText[] =
    "Compiles a line-list file into a BSP tree file, as the desktop program's\n"
    "\"Compile\" and \"Save BSP tree\" do.\n"
    "\n"
    "  INPUT.LIN    the line list: vertices, then wall segments\n"
    "  OUTPUT.TXT   the BSP tree file to write, or - for standard output\n"
    "  --stats      print segments, vertices, nodes, splits, tree depth and\n"
    "               compile time on standard output (not with -)\n"
    "\n"
    "Exit status: 0 written, 1 load failed, 2 compile failed, 3 save failed,\n"
    "64 wrong usage.\n";

struct Options {
    bool stats = false;
    const char* input = nullptr;
    const char* output = nullptr;
};

int UsageError(const char* why)
{
    std::fprintf(stderr, "orvantis-compile: %s\n%s", why, kUsageText);
    return kUsage;
}

// Parses the command line; returns -1 to go on, or the exit code.
int ParseArguments(int argc, char** argv, Options& options)
{
    int positional = 0;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!options_done && std::strcmp(arg, "--") == 0) {
            options_done = true;
        } else if (!options_done && std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsageText, stdout);
            std::fputs(kHelpText, stdout);
            return kWritten;
        } else if (!options_done && std::strcmp(arg, "--version") == 0) {
            std::printf("orvantis-compile %s\n", ORVANTIS_VERSION);
            return kWritten;
        } else if (!options_done && std::strcmp(arg, "--stats") == 0) {
            options.stats = true;
        } else if (!options_done && arg[0] == '-' && arg[1] != '\0') {
            return UsageError((std::string("unknown option ") + arg).c_str());
        } else if (positional == 0) {
            options.input = arg;
            ++positional;
        } else if (positional == 1) {
            options.output = arg;
            ++positional;
        } else {
            return UsageError("too many arguments");
        }
    }
    if (positional < 2)
        return UsageError("an input and an output file are needed");
    if (options.stats && std::strcmp(options.output, "-") == 0)
        return UsageError("--stats cannot be used when the tree goes to standard output");
    return -1;
}

int Load(const char* input)
{
    std::FILE* infile = std::fopen(input, "r");
    if (infile == nullptr) {
        std::fprintf(stderr, "%s: ", input);
        DisplayMessageBox("Failed to open input line file");
        return kLoadFailed;
    }
    orvantis::compile::SetMessageSource(input);
    int outcome = ReadLineList(infile);
    std::fclose(infile);
    return outcome == READ_LOADED ? kWritten : kLoadFailed;
}

// The plain compile of the desktop program, without its window.
int Compile()
{
    VisibleCompile = 0;
    if (CompileLineList() == nullptr) {
        ShowCompileFailure();
        return kCompileFailed;
    }
    ShowCompileSuccess();
    return kWritten;
}

int SaveToStdout()
{
    if (!TreeFitsFixedPoint()) {
        DisplayMessageBox("Value out of 16.16 range; BSP tree not saved");
        return kSaveFailed;
    }
    if (!WriteBSPTree(stdout) || std::fflush(stdout) != 0) {
        DisplayMessageBox("Failed to write output BSP file");
        return kSaveFailed;
    }
    return kWritten;
}

int Save(const char* output)
{
    if (std::strcmp(output, "-") == 0)
        return SaveToStdout();
    return SaveBSPTreeFile(output, nullptr, 0) ? kWritten : kSaveFailed;
}

void PrintStats(double compile_ms)
{
    std::printf("segments: %d\n", numlinesegs);
    std::printf("vertices: %d\n", realnumvertices);
    std::printf("nodes: %d\n", NumCompiledLinesegs);
    std::printf("splits: %d\n", CompileSplitCount());
    std::printf("depth: %d\n", TreeDepth(&pCompiledLinesegs[0]));
    std::printf("compile time: %.3f ms\n", compile_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    int code = ParseArguments(argc, argv, options);
    if (code >= 0)
        return code;
    if (!AllocatePools())
        return kLoadFailed;
    if ((code = Load(options.input)) != kWritten)
        return code;
    auto start = std::chrono::steady_clock::now();
    code = Compile();
    auto stop = std::chrono::steady_clock::now();
    if (code != kWritten)
        return code;
    if ((code = Save(options.output)) != kWritten)
        return code;
    if (options.stats)
        PrintStats(std::chrono::duration<double, std::milli>(stop - start).count());
    return kWritten;
}
