// Strokes on a pixel grid: integer lines from end points rounded to the
// nearest pixel, so every machine draws the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/draw/picture.h"

namespace orvantis::draw {

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

// A white raster of the picture's size with its strokes drawn in order:
// each from its first to its last pixel inclusive, a square of its
// width at every pixel of the line.
Raster Rasterise(const Picture& picture);

}  // namespace orvantis::draw
