/*
 * Converts logical points and pen widths to device pixels and provides the calls that change the
 * conversion. The setters only edit the Mapping held in the context, and drawing reads it anew at
 * each conversion, so a change affects later drawing only. Each axis is scaled separately, in
 * 64-bit arithmetic when the operands are small enough and in 128 bits otherwise, with the same
 * rounding.
 */
#include "platform/core/mapping.h"

#include <cstdlib>

#include "platform/core/divide.h"
#include "platform/core/state.h"

namespace orvantis::platform::core {

namespace {

using i128 = __int128;

// floor(n / d + 1/2) for d != 0.
template <class T>
T round_half_up(T n, T d) {
    // A positive divisor keeps the quotient and lets floor_div round halves upward: 3/2 becomes
    // floor(8/4) = 2, and -3/2 becomes floor(-4/4) = -1.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return floor_div<T>(2 * n + d, 2 * d);
}

std::int64_t clamp_device(i128 v) {
    if (v > device_limit) return device_limit;
    if (v < -device_limit) return -device_limit;
    return static_cast<std::int64_t>(v);
}

std::int64_t map_axis(int logical, int window_org, int window_ext, int viewport_org, int viewport_ext) {
    const std::int64_t offset = std::int64_t{logical} - window_org;
    // The common case fits 64 bits: |2 * offset * ext| < 2^62.
    if (std::llabs(offset) < (std::int64_t{1} << 31) && std::abs(viewport_ext) < (1 << 30)) {
        // The origin is added after rounding, so moving it shifts a picture by whole pixels
        // without changing its shape. An offset of 5 with extents 3 over 2 gives 7.5, rounded to
        // 8.
        return round_half_up<std::int64_t>(offset * viewport_ext, window_ext) + viewport_org;
    }
    return clamp_device(round_half_up<i128>(i128{offset} * viewport_ext, window_ext) + viewport_org);
}

}  // namespace

DevicePoint to_device(const Mapping& m, int x, int y) {
    if (m.mode == MM_TEXT) {
        // Widened before subtracting, as the difference of two ints may not fit an int. Three ints
        // stay far inside device_limit, so no clamp is needed.
        return {std::int64_t{x} - m.window_org_x + m.viewport_org_x, std::int64_t{y} - m.window_org_y + m.viewport_org_y};
    }
    return {map_axis(x, m.window_org_x, m.window_ext_x, m.viewport_org_x, m.viewport_ext_x),
            map_axis(y, m.window_org_y, m.window_ext_y, m.viewport_org_y, m.viewport_ext_y)};
}

std::int64_t device_width(const Mapping& m, int width) {
    if (m.mode == MM_TEXT) return width;
    const i128 w = round_half_up<i128>(i128{width} * m.viewport_ext_x, m.window_ext_x);
    // Extents of opposite sign mirror the axis and make the scaled width negative; a pen needs its
    // magnitude. A narrow pen can round to 0.
    return clamp_device(w < 0 ? -w : w);
}

}  // namespace orvantis::platform::core

// The mapping services.

using orvantis::platform::core::find_dc;
using orvantis::platform::core::Mapping;

int WINAPI SetMapMode(HDC hdc, int iMode) {
    auto* dc = find_dc(hdc);
    if (dc == nullptr || (iMode != MM_TEXT && iMode != MM_ANISOTROPIC)) return 0;
    Mapping& m = dc->mapping;
    const int previous = m.mode;
    if (iMode == MM_TEXT) {
        // A later switch to MM_ANISOTROPIC thus starts from a scale of 1 to 1. The origins are
        // kept.
        m.window_ext_x = m.window_ext_y = m.viewport_ext_x = m.viewport_ext_y = 1;
    }
    m.mode = iMode;
    return previous;
}

namespace {

// Extents mean something only under MM_ANISOTROPIC; under MM_TEXT they are
// ignored, as on Windows. A zero extent fails either way.
BOOL set_extent(HDC hdc, int x, int y, LPSIZE previous, bool viewport) {
    auto* dc = find_dc(hdc);
    // Zero is refused because the window extent is the divisor in map_axis.
    if (dc == nullptr || x == 0 || y == 0) return FALSE;
    Mapping& m = dc->mapping;
    int& ex = viewport ? m.viewport_ext_x : m.window_ext_x;
    int& ey = viewport ? m.viewport_ext_y : m.window_ext_y;
    // Filled in even under MM_TEXT, where the new extents are then dropped.
    if (previous != nullptr) *previous = SIZE{ex, ey};
    if (m.mode == MM_ANISOTROPIC) {
        ex = x;
        ey = y;
    }
    return TRUE;
}

BOOL set_origin(HDC hdc, int x, int y, LPPOINT previous, bool viewport) {
    auto* dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    Mapping& m = dc->mapping;
    int& ox = viewport ? m.viewport_org_x : m.window_org_x;
    int& oy = viewport ? m.viewport_org_y : m.window_org_y;
    if (previous != nullptr) *previous = POINT{ox, oy};
    // Unlike extents, origins take effect in both modes.
    ox = x;
    oy = y;
    return TRUE;
}

}  // namespace

BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return set_extent(hdc, x, y, lpsz, false); }
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return set_extent(hdc, x, y, lpsz, true); }
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return set_origin(hdc, x, y, lppt, false); }
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return set_origin(hdc, x, y, lppt, true); }
