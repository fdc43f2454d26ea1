// Runs the application's WinMain on the headless front end, its user's
// actions read from a scenario file.
#ifndef ORVANTIS_PLATFORM_HEADLESS_RUNNER_H
#define ORVANTIS_PLATFORM_HEADLESS_RUNNER_H

#include <cstdio>
#include <string>

namespace orvantis::headless {

struct Run {
    std::string scenario;  // the file of actions
    std::string shots;     // the folder of `shot` (made when missing); empty: none
    std::string gdi_log;   // the file of the drawing log; empty: none
};

// Returns WinMain's result, or 2 with a message on stderr when the
// scenario cannot be read or cannot go on. The transcript goes to
// `transcript`. Failures planned with fail_call happen during the run.
int run_scenario(const Run& run, std::FILE* transcript = stdout);

}  // namespace orvantis::headless

#endif
