// The rasteriser alone: which pixels a line covers, clipped or not; dotted
// and wide lines; rectangles.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/raster.h"

namespace orvantis::test {
namespace {

using platform::core::DevicePoint;
using platform::core::LineStyle;
using platform::core::Surface;

constexpr std::uint32_t ink = 0x123456;
constexpr std::uint32_t paper = 0x000000;  // not white, so white gaps show
constexpr std::uint32_t white = 0xffffff;

struct Canvas {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, paper) {}
    Surface surface() { return Surface{pixels.data(), width, height}; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // One string a row: '#' ink, '.' paper, 'o' white.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += at(x, y) == ink ? '#' : at(x, y) == white ? 'o' : '.';
            out.push_back(row);
        }
        return out;
    }
};

std::vector<std::string> drawn(int w, int h, DevicePoint a, DevicePoint b, LineStyle style = LineStyle::Solid) {
    Canvas c(w, h);
    draw_line(c.surface(), a, b, ink, style);
    return c.rows();
}

TEST(Raster, LinesCoverBothEndsAndRoundHalvesUp) {
    struct Case {
        DevicePoint a, b;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // y = 3x/7 rounded: 0 0 1 1 2 2 3 3
        {{0, 0}, {7, 3}, {"##......", "..##....", "....##..", "......##"}},
        // y = x/2: 0 0.5 1 1.5 2 -> 0 1 1 2 2, the halves going up
        {{0, 0}, {4, 2}, {"#.......", ".##.....", "...##...", "........"}},
        // steep: x = y/3: 0 .33 .67 1 -> 0 0 1 1
        {{0, 0}, {1, 3}, {"#.......", "#.......", ".#......", ".#......"}},
        {{5, 2}, {5, 2}, {"........", "........", ".....#..", "........"}},
        {{7, 1}, {0, 1}, {"........", "########", "........", "........"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawn(8, 4, c.a, c.b), c.rows) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
        EXPECT_EQ(drawn(8, 4, c.b, c.a), c.rows) << "reversed " << c.a.x << "," << c.a.y;
    }
}

// Every line with ends in a frame around a small surface: drawn on the
// small surface (clipped), it must give exactly the pixels the whole line
// gives on a surface large enough to hold it.
TEST(Raster, ClippedLinesGiveExactlyThePixelsOfTheWholeLine) {
    constexpr int w = 13, h = 9, margin = 40;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(-margin, w + margin), y(-margin, h + margin);
    for (const LineStyle style : {LineStyle::Solid, LineStyle::Dot}) {
        for (int i = 0; i < 4000; ++i) {
            const DevicePoint a{x(random), y(random)}, b{x(random), y(random)};
            Canvas small(w, h), large(w + 2 * margin + 1, h + 2 * margin + 1);
            draw_line(small.surface(), a, b, ink, style);
            draw_line(large.surface(), {a.x + margin, a.y + margin}, {b.x + margin, b.y + margin}, ink, style);
            for (int py = 0; py < h; ++py) {
                for (int px = 0; px < w; ++px) {
                    ASSERT_EQ(small.at(px, py), large.at(px + margin, py + margin))
                        << "pixel " << px << "," << py << " of " << a.x << "," << a.y << " to " << b.x << "," << b.y;
                }
            }
        }
    }
}

// Lines whose ends lie far beyond any int: the visible pixels are those of
// the exact line, computed here directly.
TEST(Raster, FarAwayEndsAreClippedExactly) {
    constexpr std::int64_t far = std::int64_t{1} << 60;
    struct Case {
        DevicePoint a, b;
    };
    const Case cases[] = {
        {{-far, 3}, {far, 4}},
        {{-far, -far / 3}, {far, far / 3 + 17}},
        {{5, -far}, {6, far}},
        {{-far + 1, far - 5}, {far, -far}},
        {{-2147483648LL * 4, 7}, {2147483647LL * 4, 2}},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 30);
        draw_line(canvas.surface(), c.a, c.b, ink, LineStyle::Solid);
        const __int128 dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
        const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        std::vector<std::string> expected(30, std::string(40, '.'));
        const int span = x_major ? 40 : 30;
        for (int u = 0; u < span; ++u) {
            // minor = floor(a + (u - a_major) * d_minor / d_major + 1/2), exact.
            const __int128 du = x_major ? dx : dy, dv = x_major ? dy : dx;
            const __int128 u0 = x_major ? c.a.x : c.a.y, v0 = x_major ? c.a.y : c.a.x;
            __int128 num = 2 * (u - u0) * dv + du, den = 2 * du;
            if (den < 0) num = -num, den = -den;
            __int128 q = num / den;
            if (num % den != 0 && num < 0) --q;
            const __int128 v = v0 + q;
            const int vmax = x_major ? 30 : 40;
            if (v < 0 || v >= vmax) continue;
            (x_major ? expected[static_cast<int>(v)][u] : expected[u][static_cast<int>(v)]) = '#';
        }
        EXPECT_EQ(canvas.rows(), expected) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
}

TEST(Raster, DotsAreThreeOnThreeWhiteCountedFromTheFirstPoint) {
    EXPECT_EQ(drawn(12, 1, {0, 0}, {11, 0}, LineStyle::Dot), std::vector<std::string>{"###ooo###ooo"});
    EXPECT_EQ(drawn(12, 1, {11, 0}, {0, 0}, LineStyle::Dot), std::vector<std::string>{"ooo###ooo###"});
    EXPECT_EQ(drawn(12, 1, {10, 0}, {0, 0}, LineStyle::Dot), std::vector<std::string>{"oo###ooo###."});
    // Starting off the surface keeps the phase of the whole line.
    EXPECT_EQ(drawn(12, 1, {-4, 0}, {11, 0}, LineStyle::Dot), std::vector<std::string>{"oo###ooo###o"});
    EXPECT_EQ(drawn(1, 7, {0, 0}, {0, 6}, LineStyle::Dot),
              (std::vector<std::string>{"#", "#", "#", "o", "o", "o", "#"}));
}

TEST(Raster, WideLinesCoverWhatLiesWithinHalfTheWidth) {
    Canvas c(40, 30);
    draw_wide_line(c.surface(), {10, 10}, {20, 10}, 10, ink);
    struct Probe {
        int x, y;
        bool inked;
    };
    const Probe probes[] = {
        {15, 15, true},  {15, 16, false}, {15, 5, true},  {15, 4, false},  // the band
        {5, 10, true},   {4, 10, false},  {25, 10, true}, {26, 10, false},  // the round ends
        {7, 14, true},   {6, 14, false},  {23, 6, true},  {24, 6, false},  // 3-4-5 from the ends
    };
    for (const Probe& p : probes) EXPECT_EQ(c.at(p.x, p.y) == ink, p.inked) << p.x << "," << p.y;

    // A one-pixel width is a plain line; far ends cost nothing and still draw.
    EXPECT_EQ(drawn(8, 4, {0, 0}, {7, 3}),
              [] {
                  Canvas t(8, 4);
                  draw_wide_line(t.surface(), {0, 0}, {7, 3}, 1, ink);
                  return t.rows();
              }());
    Canvas far(20, 10);
    draw_wide_line(far.surface(), {-(std::int64_t{1} << 60), 5}, {std::int64_t{1} << 60, 5}, 3, ink);
    EXPECT_EQ(far.rows()[3], std::string(20, '.'));
    EXPECT_EQ(far.rows()[4], std::string(20, '#'));
    EXPECT_EQ(far.rows()[6], std::string(20, '#'));
    EXPECT_EQ(far.rows()[7], std::string(20, '.'));
}

TEST(Raster, RectanglesFillHalfOpenAndClip) {
    Canvas c(6, 4);
    fill_rect(c.surface(), {4, 3}, {1, 1}, ink);
    EXPECT_EQ(c.rows(), (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
    fill_rect(c.surface(), {-100, -100}, {100, 100}, white);
    EXPECT_EQ(c.rows(), std::vector<std::string>(4, "oooooo"));
}

}  // namespace
}  // namespace orvantis::test
