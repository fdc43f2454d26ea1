// A picture of the partition of the tree in the compiled pool: every
// node's splitter clipped to its region, shaded by depth, and every
// piece in the colour of its colour field, placed as the step view
// places them. Plain strokes in pixel coordinates, for SVG and PNG alike.
#pragma once

#include <cstdint>
#include <vector>

namespace orvantis::draw {

struct Stroke {
    double x0, y0, x1, y1;  // pixel coordinates: pixel i spans i - 0.5 to i + 0.5
    std::uint32_t rgb;      // 0xRRGGBB
    int width;              // pixels
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Stroke> strokes;  // in drawing order, on white
};

struct PictureOptions {
    int width = 1024;
    int height = 0;      // 0: from the width and the bounds' aspect
    int max_depth = 0;   // splitters down to this depth (the root is 1); 0 for all
};

// A raster of this many pixels a side takes a quarter of a gigabyte.
inline constexpr int kMaxPictureSide = 8192;

// The height that keeps the bounds' aspect at this width, within 1 to
// kMaxPictureSide.
int HeightForWidth(int width);

// The picture of the tree whose root is in slot 0 of the compiled pool,
// over the model's vertices and bounds: a finished compile, or a tree
// placed with PlaceBSPTree. The tree must be whole (every node reached
// once from slot 0).
Picture DrawPartition(const PictureOptions& options);

// The colour of a piece's colour field: one of 16 that show on white.
std::uint32_t PieceColour(int color);

}  // namespace orvantis::draw
