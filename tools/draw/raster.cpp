#include "tools/draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvantis::draw {

namespace {

// Nearest pixel, halves upward. The strokes of a partition lie inside
// the picture; the clamp only keeps a stray one's walk short.
long long Pixel(double v)
{
    return static_cast<long long>(std::clamp(std::floor(v + 0.5), -1e6, 1e6));
}

// A width by width square at (x, y), its centre pixel there.
void Stamp(Raster& raster, long long x, long long y, int width, std::uint32_t rgb)
{
    long long left = x - (width - 1) / 2, top = y - (width - 1) / 2;
    long long right = std::min(left + width, static_cast<long long>(raster.width));
    long long bottom = std::min(top + width, static_cast<long long>(raster.height));
    for (long long py = std::max(top, 0LL); py < bottom; py++)
        for (long long px = std::max(left, 0LL); px < right; px++)
            raster.pixels[static_cast<std::size_t>(py * raster.width + px)] = rgb;
}

// Bresenham's walk from the first pixel to the last.
void DrawStroke(Raster& raster, const Stroke& stroke)
{
    long long x = Pixel(stroke.x0), y = Pixel(stroke.y0);
    const long long x1 = Pixel(stroke.x1), y1 = Pixel(stroke.y1);
    const long long dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
    const long long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    long long error = dx + dy;
    for (;;) {
        Stamp(raster, x, y, stroke.width, stroke.rgb);
        if (x == x1 && y == y1)
            return;
        long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

}  // namespace

Raster Rasterise(const Picture& picture)
{
    Raster raster;
    raster.width = picture.width;
    raster.height = picture.height;
    raster.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0xffffff);
    for (const Stroke& stroke : picture.strokes)
        DrawStroke(raster, stroke);
    return raster;
}

}  // namespace orvantis::draw
