// The rasteriser: lines and rectangles on a 32-bit pixel surface, in device
// coordinates. Everything is clipped to the surface before it is walked,
// so what lies outside costs nothing.
#ifndef ORVANTIS_PLATFORM_CORE_RASTER_H
#define ORVANTIS_PLATFORM_CORE_RASTER_H

#include <cstdint>

#include "platform/core/mapping.h"

namespace orvantis::platform::core {

struct Surface {
    std::uint32_t* pixels;  // width * height, row by row
    int width;
    int height;
};

inline constexpr std::uint32_t white_pixel = 0xffffff;

enum class LineStyle { Solid, Dot };

// The pixels of the line from `from` to `to`, both ends included: for each
// step along the major axis, the minor coordinate of the exact line rounded
// to the nearest pixel, halves upward (so a line and its reverse cover the
// same pixels). Dotted lines alternate 3 pixels of `colour` and 3 white,
// counted from `from`. Only the part on the surface is walked, and it gets
// exactly the pixels the whole line would give it.
void draw_line(Surface surface, DevicePoint from, DevicePoint to, std::uint32_t colour, LineStyle style);

// A solid line `width` pixels wide with round ends: every pixel whose
// centre lies within width / 2 of the segment.
void draw_wide_line(Surface surface, DevicePoint from, DevicePoint to, std::int64_t width, std::uint32_t colour);

// Fills the pixels x0 <= x < x1, y0 <= y < y1 (either corner order).
void fill_rect(Surface surface, DevicePoint a, DevicePoint b, std::uint32_t colour);

// 0x00BBGGRR as a pixel, 0x00RRGGBB.
inline std::uint32_t pixel_of(std::uint32_t colorref) {
    return ((colorref & 0xff) << 16) | (colorref & 0xff00) | ((colorref >> 16) & 0xff);
}

}  // namespace orvantis::platform::core

#endif
