/*
 * Counts the calls made to each service and fails those whose number was planned. fail_call adds a
 * number to the shared plan; call_fails advances the count and searches it, so a service must ask
 * exactly once per call.
 */
#include "platform/core/faults.h"

#include <algorithm>

#include "platform/core/state.h"

namespace orvantis::platform {

namespace {
// Indexed by the value of Service, so the order must match the enum.
constexpr std::array<std::string_view, service_count> names = {
    "RegisterClassA",         "CreateWindowExA", "CreateCompatibleDC", "CreateCompatibleBitmap",
    "LoadStringA",            "GetOpenFileNameA", "GetSaveFileNameA",
};
}

std::optional<Service> service_named(std::string_view name) {
    for (int i = 0; i < service_count; ++i) {
        if (names[i] == name) return static_cast<Service>(i);
    }
    return std::nullopt;
}

void fail_call(Service service, unsigned nth) {
    core::state().faults.failing[static_cast<int>(service)].push_back(nth);
}

bool core::call_fails(Service service) {
    FaultPlan& plan = state().faults;
    const int i = static_cast<int>(service);
    const unsigned call = ++plan.calls[i];
    const auto& failing = plan.failing[i];
    return std::find(failing.begin(), failing.end(), call) != failing.end();
}

}  // namespace orvantis::platform
