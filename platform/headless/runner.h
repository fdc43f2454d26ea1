// orvantis-headless: runs the application's WinMain on the headless front
// end, its user's actions read from a scenario file.
#ifndef ORVANTIS_PLATFORM_HEADLESS_RUNNER_H
#define ORVANTIS_PLATFORM_HEADLESS_RUNNER_H

#include <cstdio>

namespace orvantis::headless {

// orvantis-headless [--shots DIR] [--gdi-log FILE] [--fail NAME[:N]]... SCENARIO
//
// Returns WinMain's result, or 2 (with a message on stderr) for wrong
// usage or a scenario that cannot be read or cannot go on. `--fail pool:N`
// stores N in *fail_pool_number before WinMain runs. The transcript goes
// to `transcript`.
int run_headless(int argc, char** argv, int* fail_pool_number, std::FILE* transcript = stdout);

}  // namespace orvantis::headless

#endif
