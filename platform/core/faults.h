// Planned failures of the services that can fail on Windows for reasons no
// user controls, so that tests and the headless runner reach the
// application's failure paths.
#ifndef ORVANTIS_PLATFORM_CORE_FAULTS_H
#define ORVANTIS_PLATFORM_CORE_FAULTS_H

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace orvantis::platform {

enum class Service {
    RegisterClass,
    CreateWindow,
    CreateCompatibleDC,
    CreateCompatibleBitmap,
    LoadString,
    GetOpenFileName,
    GetSaveFileName,
};
inline constexpr int service_count = 7;

// "RegisterClassA" and so on: the Windows name of the service.
std::optional<Service> service_named(std::string_view name);

// Makes the `nth` call (1-based, counted from the start of the process or
// the last reset) of `service` fail.
void fail_call(Service service, unsigned nth);

namespace core {

struct FaultPlan {
    std::array<unsigned, service_count> calls{};
    std::array<std::vector<unsigned>, service_count> failing{};
};

// Counts one call of `service`; true when that call is to fail.
bool call_fails(Service service);

}  // namespace core
}  // namespace orvantis::platform

#endif
