/*
 * Reads the importer's command line into Options and checks that the choices go together. The
 * options are scanned first, then the remaining arguments are sorted into the WAD, the map names
 * and the lone "-", and the conflicts are checked last. A result of -1 tells the caller to go on;
 * any other is the exit status, its text already written to out or err.
 */
#include "tools/orvantis-import/options.h"

#include <cstring>

#include "tools/common/options.h"

namespace orvantis::importer {

namespace {

const char kUsageText[] =
    "usage: orvantis-import [--list] WAD [MAP...] [-o DIR | -]\n"
    "       orvantis-import --help | --version\n";

const char kHelpText[] =
    "Converts the maps of a Doom or Hexen format WAD file to line lists: one\n"
    "segment for each linedef, its top, bottom and colour from the sector on\n"
    "its right side.\n"
    "\n"
    "  WAD          an IWAD or PWAD\n"
    "  MAP...       the maps to convert (E1M1, MAP01, ...; any case); all by default\n"
    "  -o DIR       write DIR/MAP.lin for each map (default: the current folder)\n"
    "  -            write the one map named to standard output\n"
    "  --list       print each map with the vertices and linedefs its line list\n"
    "               gets, and write nothing\n"
    "\n"
    "Exit status: 0 every map written, 1 a map failed or the WAD is damaged,\n"
    "2 the WAD cannot be read, 64 wrong usage.\n";

// Kept above the range of a char, clear of 'l', 'o' and the error codes of getopt_long.
enum { kHelp = 256, kVersion };

// Returns the status as well as printing, so a caller can report and leave in one statement.
int usage_error(std::FILE* err, const std::string& why)
{
    std::fprintf(err, "orvantis-import: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

}  // namespace

int parse_arguments(int argc, char** argv, Options& options, std::FILE* out, std::FILE* err)
{
    static const option long_options[] = {
        {"list", no_argument, nullptr, 'l'},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // Kept apart from options.folder, so that an empty folder given with -o can be told from no -o
    // at all.
    bool have_folder = false;
    opterr = 0;
    // Zero, not one, makes the GNU getopt reset its inner state too.
    optind = 0;  // a fresh scan, also when called more than once
    for (;;) {
        // The leading ':' makes a missing value come back as ':' and not '?'. There is no '+', so
        // GNU getopt by default also accepts options after the WAD. A lone "-" is not an option to
        // it and stays among the arguments.
        const int c = getopt_long(argc, argv, ":o:", long_options, nullptr);
        if (c == -1) break;
        switch (c) {
        case 'l':
            options.list = true;
            break;
        case 'o':
            if (have_folder) return usage_error(err, "-o given twice");
            options.folder = optarg;
            have_folder = true;
            break;
        case kHelp:
            std::fputs(kUsageText, out);
            std::fputs(kHelpText, out);
            return kDone;
        case kVersion:
            std::fprintf(out, "orvantis-import %s\n", ORVANTIS_VERSION);
            return kDone;
        default:
            return usage_error(err, cli::OptionError(c, argv, long_options));
        }
    }

    if (optind == argc) return usage_error(err, "a WAD file is needed");
    // The first argument left is the WAD and the rest are maps, except that "-" asks for standard
    // output wherever it stands after the WAD.
    for (int i = optind; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == optind) {
            if (std::strcmp(arg, "-") == 0) return usage_error(err, "the WAD must be a file, not standard input");
            options.wad = arg;
        } else if (std::strcmp(arg, "-") == 0) {
            if (options.to_stdout) return usage_error(err, "- given twice");
            options.to_stdout = true;
        } else {
            options.maps.push_back(arg);
        }
    }
    // These checks wait until everything is read, because the conflicting arguments may come in
    // any order.
    if (options.list && (have_folder || options.to_stdout))
        return usage_error(err, "--list writes no line list: no -o or -");
    if (options.to_stdout && have_folder) return usage_error(err, "-o and - cannot be used together");
    if (options.to_stdout && options.maps.size() != 1)
        return usage_error(err, "- writes one map: name exactly one MAP");
    if (have_folder && options.folder.empty()) return usage_error(err, "-o needs a folder");
    return -1;
}

}  // namespace orvantis::importer
