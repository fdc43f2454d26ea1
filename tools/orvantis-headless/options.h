// The command line of orvantis-headless.
#ifndef ORVANTIS_TOOLS_HEADLESS_OPTIONS_H
#define ORVANTIS_TOOLS_HEADLESS_OPTIONS_H

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/faults.h"
#include "platform/headless/runner.h"

namespace orvantis::headless_tool {

struct Options {
    headless::Run run;
    std::vector<std::pair<platform::Service, unsigned>> failures;  // the service and which call of it
    int fail_pool = 0;  // the pool whose allocation fails; 0 for none
};

// Fills `options` from the command line, or returns the exit status at
// once: 0 after --help or --version, 64 after a usage error (the
// message is on stderr).
std::optional<int> parse_command_line(int argc, char** argv, Options& options);

}  // namespace orvantis::headless_tool

#endif
