// orvantis-headless: the application's WinMain on the headless front end.
#include "tools/orvantis-headless/options.h"

extern int FailPoolNumber;  // the application's: which of its pools fails to allocate

int main(int argc, char** argv) {
    orvantis::headless_tool::Options options;
    if (const std::optional<int> code = orvantis::headless_tool::parse_command_line(argc, argv, options)) return *code;
    for (const auto& [service, nth] : options.failures) orvantis::platform::fail_call(service, nth);
    FailPoolNumber = options.fail_pool;
    return orvantis::headless::run_scenario(options.run);
}
