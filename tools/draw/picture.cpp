/*
 * Turns the compiled partition tree, read from global arrays, into a list of coloured strokes in
 * picture coordinates. DrawPartition settles the size, calls FrameCompiledTree, and only then
 * builds the Mapping that the Add functions share. They append to one stroke list, whose order
 * matters because later strokes lie on top: frame first, then splitters, then the pieces.
 */
#include "tools/draw/picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"
#include "src/view.h"

namespace orvantis::draw {

namespace {

// Sixteen colours for the colour field, dark enough for a white ground.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x1f4fd8, 0x1a9641, 0x0f9fa8, 0xd7191c, 0xa6289e, 0xa65c14, 0x6e6e6e,
    0x303030, 0x6a8cff, 0x58a832, 0x22b0bd, 0xf2603f, 0xc850c8, 0xc99700, 0x7a4fbf,
};

constexpr std::uint32_t kFrameColour = 0xb0b0b0;
// Splitters go from the darker grey at the root to the lighter at the
// deepest level drawn.
constexpr int kRootGrey = 0x70;
constexpr int kDeepestGrey = 0xd8;

// Puts one level in all three channels, so 0x70 gives 0x707070. The level must stay within 0 to
// 255, or it spills into the neighbouring channel.
std::uint32_t Grey(int level)
{
    auto g = static_cast<std::uint32_t>(level);
    return (g << 16) | (g << 8) | g;
}

// The step view's mapping, applied to model coordinates unrounded so
// that a picture of any size stays as sharp as its pixels.
class Mapping {
public:
    Mapping(int width, int height)
    {
        ComputeViewMapping(width, height, &map_);
    }
    double X(double x) const
    {
        // Subtracting from the double first keeps the product and the quotient in floating point,
        // so no fraction is lost.
        return map_.viewportOrgX + (x - map_.windowOrgX) * map_.viewportExtX / map_.windowExtX;
    }
    double Y(double y) const
    {
        return map_.viewportOrgY + (y - map_.windowOrgY) * map_.viewportExtY / map_.windowExtY;
    }

private:
    VIEWMAPPING_TYPE map_;
};

Stroke Line(const Mapping& mapping, double x0, double y0, double x1, double y1, std::uint32_t rgb, int width)
{
    return {mapping.X(x0), mapping.Y(y0), mapping.X(x1), mapping.Y(y1), rgb, width};
}

// Depth of every node below slot 0, the root being 1.
std::vector<int> NodeDepths()
{
    std::vector<int> depth(static_cast<std::size_t>(NumCompiledLinesegs), 0);
    if (NumCompiledLinesegs == 0)
        return depth;
    // An explicit stack rather than recursion, so a deep, lopsided tree cannot exhaust the call
    // stack.
    std::vector<const LINESEG_TYPE*> pending = {&pCompiledLinesegs[0]};
    depth[0] = 1;
    while (!pending.empty()) {
        const LINESEG_TYPE* pnode = pending.back();
        pending.pop_back();
        // The slot number comes from pointer subtraction, which holds only while every node lives
        // in the pCompiledLinesegs array.
        int d = depth[static_cast<std::size_t>(pnode - pCompiledLinesegs)];
        for (const LINESEG_TYPE* pchild : {pnode->pfronttree, pnode->pbacktree}) {
            if (pchild != nullptr) {
                depth[static_cast<std::size_t>(pchild - pCompiledLinesegs)] = d + 1;
                pending.push_back(pchild);
            }
        }
    }
    return depth;
}

void AddFrame(const Mapping& mapping, std::vector<Stroke>& strokes)
{
    const VERTEX_TYPE& tl = pvertexlist[ClipTopLeftVertex];
    const VERTEX_TYPE& tr = pvertexlist[ClipTopRightVertex];
    const VERTEX_TYPE& bl = pvertexlist[ClipBottomLeftVertex];
    const VERTEX_TYPE& br = pvertexlist[ClipBottomRightVertex];
    const std::pair<const VERTEX_TYPE*, const VERTEX_TYPE*> sides[] = {{&tl, &tr}, {&tr, &br}, {&br, &bl}, {&bl, &tl}};
    for (const auto& [a, b] : sides)
        strokes.push_back(Line(mapping, a->x, a->y, b->x, b->y, kFrameColour, 1));
}

// Each node's splitter clipped to its region, deepest first so that the
// upper levels lie on top.
void AddSplitters(const Mapping& mapping, const std::vector<int>& depth, int max_depth, std::vector<Stroke>& strokes)
{
    // The deepest level that will be drawn, not the deepest in the tree, so a limited picture
    // still uses the full range of greys. A max_depth of 0 means no limit.
    int deepest = 1;
    for (int d : depth)
        if (max_depth == 0 || d <= max_depth)
            deepest = std::max(deepest, d);
    std::vector<int> order;
    for (int i = 0; i < NumCompiledLinesegs; i++)
        if (max_depth == 0 || depth[static_cast<std::size_t>(i)] <= max_depth)
            order.push_back(i);
    // Stable, so nodes of equal depth keep their slot order and the same tree gives the same
    // stroke order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return depth[static_cast<std::size_t>(a)] > depth[static_cast<std::size_t>(b)]; });
    for (int i : order) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        double t0, t1;
        // When the clip fails there is no stretch to draw, and t0 and t1 are not used.
        if (!ClipSplitterLine(pnode, &ClipTop, &t0, &t1))
            continue;
        double x0, y0, x1, y1;
        PointOnSegment(pnode, t0, &x0, &y0);
        PointOnSegment(pnode, t1, &x1, &y1);
        int d = depth[static_cast<std::size_t>(i)];
        // With three levels the greys are 112, 112 + 104 * 1 / 2 = 164, and 216. A single level is
        // handled apart because deepest - 1 would divide by zero.
        int grey = deepest == 1 ? kRootGrey : kRootGrey + (kDeepestGrey - kRootGrey) * (d - 1) / (deepest - 1);
        strokes.push_back(Line(mapping, x0, y0, x1, y1, Grey(grey), 1));
    }
}

void AddPieces(const Mapping& mapping, int width, std::vector<Stroke>& strokes)
{
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        double x0, y0, x1, y1;
        // A piece runs between the node's own tstart and tend, whereas its splitter runs to the
        // edges of the region.
        PointOnSegment(pnode, pnode->tstart, &x0, &y0);
        PointOnSegment(pnode, pnode->tend, &x1, &y1);
        strokes.push_back(Line(mapping, x0, y0, x1, y1, PieceColour(pnode->color), width));
    }
}

}  // namespace

std::uint32_t PieceColour(int color)
{
    // The unsigned cast keeps the index in range for negative colours too: 17 gives entry 1, and
    // -1 gives entry 15.
    return kPalette[static_cast<unsigned>(color) % 16u];
}

int HeightForWidth(int width)
{
    VIEWMAPPING_TYPE map;
    ComputeViewMapping(width, width, &map);
    // Rounds to the nearest pixel: width 100 with window extents 300 by 200 gives 66.67, hence 67.
    // The clamp comes before the cast so that an extreme ratio cannot overflow int.
    double height = std::floor(static_cast<double>(width) * map.windowExtY / map.windowExtX + 0.5);
    return static_cast<int>(std::clamp(height, 1.0, static_cast<double>(kMaxPictureSide)));
}

Picture DrawPartition(const PictureOptions& options)
{
    Picture picture;
    picture.width = options.width;
    picture.height = options.height > 0 ? options.height : HeightForWidth(options.width);
    // The caller still gets a picture with its size set, but without strokes.
    if (!BoundsDescribeBox() || NumCompiledLinesegs == 0)
        return picture;
    FrameCompiledTree();
    Mapping mapping(picture.width, picture.height);
    AddFrame(mapping, picture.strokes);
    AddSplitters(mapping, NodeDepths(), options.max_depth, picture.strokes);
    // Pieces thicken with the shorter side: 1 up to 511 pixels, 2 from 512, 3 from 1024.
    AddPieces(mapping, 1 + std::min(picture.width, picture.height) / 512, picture.strokes);
    return picture;
}

}  // namespace orvantis::draw
