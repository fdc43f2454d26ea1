/*
 * Turns the command line into an Options, or ends the run with an exit code. ParseOptions loops
 * over getopt_long and hands each option to ParseOption, then checks the two operands that remain.
 * Throughout, -1 means carry on and a value of 0 or more is the exit code to return at once, which
 * is why --help can stop the program with 0.
 */
#include "tools/orvantis-compile/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/model.h"
#include "tools/common/options.h"

namespace orvantis::compile {

namespace {

const char kUsageText[] =
    "usage: orvantis-compile [--stats] [-q] [--pool N|auto] [--jobs N] [--svg FILE] [--png FILE]\n"
    "                        INPUT.LIN OUTPUT.TXT\n"
    "       orvantis-compile --help | --version\n";

const char kHelpText[] =
    "Compiles a line-list file into a BSP tree file, as the desktop program's\n"
    "\"Compile\" and \"Save BSP tree\" do.\n"
    "\n"
    "  INPUT.LIN       the line list: vertices, then wall segments; - reads\n"
    "                  standard input\n"
    "  OUTPUT.TXT      the BSP tree file to write, or - for standard output\n"
    "  --stats         print segments, vertices, nodes, splits, tree depth and\n"
    "                  compile time on standard output (not with -)\n"
    "  --pool N        pools of N records: N - 5 vertices, N - 1 segments, N\n"
    "                  nodes (default 1000)\n"
    "  --pool auto     pools sized from the input; a compile that runs out of\n"
    "                  nodes runs again with twice as many\n"
    "  --jobs N        threads for choosing splitters (default: one a core);\n"
    "                  the tree is the same for every N\n"
    "  --svg FILE      also draw the tree's partition, as orvantis-tree draw\n"
    "  --png FILE      does, into FILE as SVG or PNG, once the tree is saved\n"
    "  -q, --quiet     print failures only\n"
    "\n"
    "Exit status: 0 written, 1 load failed, 2 compile failed, 3 save failed\n"
    "(of the tree or a picture), 64 wrong usage.\n";

// Starts above the range of a char so that no long option's code equals 'q' or the ':' and '?'
// that getopt_long returns for errors.
enum { kStats = 1000, kPool, kJobs, kSvg, kPng, kHelp, kVersion };

// --quiet returns 'q', so it shares a case with -q. The zero entry marks the end of the table for
// getopt_long.
const option kLongOptions[] = {
    {"stats", no_argument, nullptr, kStats}, {"pool", required_argument, nullptr, kPool},
    {"jobs", required_argument, nullptr, kJobs}, {"quiet", no_argument, nullptr, 'q'},
    {"svg", required_argument, nullptr, kSvg},   {"png", required_argument, nullptr, kPng},
    {"help", no_argument, nullptr, kHelp},     {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// A whole decimal number from low to high, or false.
bool ParseCount(const char* text, long low, long high, int& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // end == text catches text with no number, and *end catches a tail: "12x" stops at x. The
    // range is checked on the long, before the cast to int could cut it.
    if (errno != 0 || end == text || *end != '\0' || n < low || n > high)
        return false;
    value = static_cast<int>(n);
    return true;
}

int ParsePool(const char* text, Options& options)
{
    if (std::strcmp(text, "auto") == 0) {
        // The last --pool wins: a number given earlier stays in options.pool, but pool_auto is
        // set; a later number clears it.
        options.pool_auto = true;
        return -1;
    }
    if (!ParseCount(text, MIN_POOL_RECORDS, MAX_POOL_RECORDS, options.pool))
        return UsageError("--pool takes auto or a number of records from " + std::to_string(MIN_POOL_RECORDS) + " to " +
                          std::to_string(MAX_POOL_RECORDS));
    options.pool_auto = false;
    return -1;
}

int ParseOption(int c, char** argv, Options& options)
{
    switch (c) {
    case kStats:
        options.stats = true;
        return -1;
    case 'q':
        options.quiet = true;
        return -1;
    case kPool:
        return ParsePool(optarg, options);
    case kSvg:
        options.svg = optarg;
        return -1;
    case kPng:
        options.png = optarg;
        return -1;
    case kJobs:
        // 0 is refused here, since Options uses it for one thread a core.
        if (!ParseCount(optarg, 1, 1024, options.jobs))
            return UsageError("--jobs takes a number of threads from 1 to 1024");
        return -1;
    case kHelp:
        std::fputs(kUsageText, stdout);
        std::fputs(kHelpText, stdout);
        return kWritten;
    case kVersion:
        std::printf("orvantis-compile %s\n", ORVANTIS_VERSION);
        return kWritten;
    default:
        return UsageError(cli::OptionError(c, argv, kLongOptions));
    }
}

}  // namespace

int UsageError(const std::string& why)
{
    std::fprintf(stderr, "orvantis-compile: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

int ParseOptions(int argc, char** argv, Options& options)
{
    // Turns off getopt's own messages, as ParseOption reports errors through UsageError.
    opterr = 0;
    optind = 1;
    int c;
    // The leading colon makes a missing argument return ':' instead of '?', so the two errors can
    // be told apart.
    while ((c = getopt_long(argc, argv, ":q", kLongOptions, nullptr)) != -1) {
        const int code = ParseOption(c, argv, options);
        if (code >= 0)
            return code;
    }
    // optind now points at the first operand.
    const int positional = argc - optind;
    if (positional > 2)
        return UsageError("too many arguments");
    if (positional < 2)
        return UsageError("an input and an output file are needed");
    options.input = argv[optind];
    options.output = argv[optind + 1];
    // The figures and the tree would mix on one stream.
    if (options.stats && options.output == kStandardStream)
        return UsageError("--stats cannot be used when the tree goes to standard output");
    return -1;
}

}  // namespace orvantis::compile
