// What every command-line tool says when getopt_long refuses an option.
#pragma once

#include <getopt.h>

#include <string>

namespace orvantis::cli {

// The message for getopt_long's ':' (a value missing) or '?' (anything
// else), the option named as written and without its value:
// "--pool needs a value", "--help takes no value", "unknown option --fast",
// "unknown option -x". Call it before getopt_long runs again.
std::string OptionError(int result, char** argv, const option* longs);

}  // namespace orvantis::cli
