// The mapping of a device context: logical points to device pixels.
#ifndef ORVANTIS_PLATFORM_CORE_MAPPING_H
#define ORVANTIS_PLATFORM_CORE_MAPPING_H

#include <cstdint>

#include "platform/win32.h"

namespace orvantis::platform::core {

struct Mapping {
    int mode = MM_TEXT;
    int window_org_x = 0, window_org_y = 0;
    int window_ext_x = 1, window_ext_y = 1;
    int viewport_org_x = 0, viewport_org_y = 0;
    int viewport_ext_x = 1, viewport_ext_y = 1;
};

struct DevicePoint {
    std::int64_t x;
    std::int64_t y;
};

// Device coordinates are kept within this bound, far beyond any surface,
// so the rasteriser's arithmetic cannot overflow.
inline constexpr std::int64_t device_limit = std::int64_t{1} << 61;

// (X - window org) * viewport ext / window ext + viewport org, rounded to
// the nearest pixel with halves upward, exact for any int inputs. Under
// MM_TEXT the extents are 1.
DevicePoint to_device(const Mapping& mapping, int x, int y);

// A pen width in logical units as device pixels: scaled by the horizontal
// extents, rounded to the nearest pixel.
std::int64_t device_width(const Mapping& mapping, int width);

}  // namespace orvantis::platform::core

#endif
