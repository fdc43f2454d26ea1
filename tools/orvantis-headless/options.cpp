/*
 * Turns argv into an Options record by way of getopt_long, or into an exit status that ends the
 * program. parse reads the options first, filling in the run settings and the planned failures,
 * and takes the scenario path last. A bad argument is reported by throwing UsageError from parse
 * or plan_failure; parse_command_line catches it and prints the message with the usage text. When
 * a status comes back the record may be partly filled.
 */
#include "tools/orvantis-headless/options.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/common/options.h"

namespace orvantis::headless_tool {

namespace {

constexpr const char* usage =
    "usage: orvantis-headless [--shots DIR] [--gdi-log FILE] [--fail NAME[:N]]... SCENARIO\n"
    "       orvantis-headless --help | --version\n";

constexpr const char* help =
    "Runs the ORVANTIS desktop program on a scripted front end: the user's\n"
    "actions come from SCENARIO, one a line, and what a user would see is\n"
    "printed on standard output, one event a line (docs/scenarios.md).\n"
    "\n"
    "  --shots DIR       the folder where 'shot NAME' writes NAME.png\n"
    "  --gdi-log FILE    write a line to FILE for every line drawn on a memory\n"
    "                    surface, and 'blt' for every copy to the window\n"
    "  --fail NAME[:N]   make the N-th call of NAME fail (the first by default);\n"
    "                    NAME is RegisterClassA, CreateWindowExA,\n"
    "                    CreateCompatibleDC, CreateCompatibleBitmap, LoadStringA,\n"
    "                    GetOpenFileNameA, GetSaveFileNameA, or pool (the N-th\n"
    "                    pool's allocation); may be given more than once\n"
    "  --help            print this text\n"
    "  --version         print the version\n"
    "\n"
    "Exit status: the program's exit code; 2 when the scenario cannot be\n"
    "read or cannot go on; 64 wrong usage.\n";

// As every command-line tool of ORVANTIS answers a wrong usage.
constexpr int usage_status = 64;

// The values start above the range of a char, so no long option can be mistaken for the ':' or '?'
// that getopt_long returns for an error.
enum Option { shots = 256, gdi_log, fail, show_help, show_version };

// The row of nulls ends the table for getopt_long.
const option long_options[] = {
    {"shots", required_argument, nullptr, shots},
    {"gdi-log", required_argument, nullptr, gdi_log},
    {"fail", required_argument, nullptr, fail},
    {"help", no_argument, nullptr, show_help},
    {"version", no_argument, nullptr, show_version},
    {nullptr, 0, nullptr, 0},
};

// A type of its own, so that parse_command_line catches wrong usage and lets other exceptions
// pass.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// NAME[:N]: the N-th call of the service fails, the first by default.
void plan_failure(const std::string& spec, Options& options) {
    const std::size_t colon = spec.find(':');
    // With no colon the position is npos, and substr then takes the whole spec as the name.
    const std::string name = spec.substr(0, colon);
    unsigned nth = 1;
    if (colon != std::string::npos) {
        const std::string count = spec.substr(colon + 1);
        // The tests run in this order so that stoul sees digits only. Nine digits at most keep the
        // value to 999999999, which neither makes stoul throw nor loses anything in a 32-bit
        // unsigned. "LoadStringA:3" gives 3, while "LoadStringA:", "LoadStringA:0" and
        // "LoadStringA:-1" are refused.
        if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(count) == 0) {
            throw UsageError("--fail " + spec + ": N must be a positive number");
        }
        nth = static_cast<unsigned>(std::stoul(count));
    }
    // The pool number goes to a field of its own, not to the list of service failures, so a second
    // pool replaces the first while failures of services add up.
    if (name == "pool") {
        options.fail_pool = static_cast<int>(nth);
        return;
    }
    const std::optional<platform::Service> service = platform::service_named(name);
    if (!service) {
        throw UsageError("--fail " + spec +
                         ": NAME is one of RegisterClassA, CreateWindowExA, CreateCompatibleDC, "
                         "CreateCompatibleBitmap, LoadStringA, GetOpenFileNameA, GetSaveFileNameA, pool");
    }
    options.failures.emplace_back(*service, nth);
}

// Returns the exit status for --help and --version.
std::optional<int> parse(int argc, char** argv, Options& options) {
    opterr = 0;  // the messages are ours
    // '+': the options end at the scenario; ':': a missing value is told apart.
    for (int c; (c = getopt_long(argc, argv, "+:", long_options, nullptr)) != -1;) {
        switch (c) {
        case shots:
            options.run.shots = optarg;
            break;
        case gdi_log:
            options.run.gdi_log = optarg;
            break;
        case fail:
            plan_failure(optarg, options);
            break;
        case show_help:
            // Help and version return on the spot: arguments after them are not looked at, but a
            // faulty option before them has already thrown.
            std::printf("%s%s", usage, help);
            return 0;
        case show_version:
            std::printf("orvantis-headless %s\n", ORVANTIS_VERSION);
            return 0;
        default:
            throw UsageError(cli::OptionError(c, argv, long_options));
        }
    }
    // Exactly one argument must be left: with argc 4 and optind 3 it is argv[3], and none or two
    // are refused.
    if (optind + 1 != argc) throw UsageError("one SCENARIO file is needed");
    options.run.scenario = argv[optind];
    return std::nullopt;
}

}  // namespace

std::optional<int> parse_command_line(int argc, char** argv, Options& options) {
    try {
        return parse(argc, argv, options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvantis-headless: %s\n%s", e.what(), usage);
        return usage_status;
    }
}

}  // namespace orvantis::headless_tool
