#include "platform/core/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/divide.h"

namespace orvantis::platform::core {

namespace {

using i128 = __int128;

bool on_surface(const Surface& s, DevicePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
}

// A line walked along its major axis u, one pixel per step, from (u0, v0)
// over du >= 0 steps with minor change dv, |dv| <= du. At step k the minor
// coordinate is v0 + floor((2 k dv + du) / (2 du)): the exact value rounded,
// halves upward.
struct MajorLine {
    std::int64_t u0, v0, du, dv;
    bool reversed;  // the line was given from its last pixel to its first
};

// The steps k whose pixel lies on the surface (u below u_size, v below
// v_size): a contiguous range, because u and v are monotonic in k.
template <class T>
bool visible_steps(const MajorLine& l, int u_size, int v_size, std::int64_t& first, std::int64_t& last) {
    T lo = std::max<T>(0, -T(l.u0));
    T hi = std::min<T>(T(l.du), T(u_size - 1) - l.u0);
    if (lo > hi) return false;
    const T s = 2 * T(l.dv);
    const T a = -2 * T(l.du) * l.v0 - l.du;                 // v >= 0          <=> k s >= a
    const T b = 2 * T(l.du) * (T(v_size) - l.v0) - l.du;   // v <= v_size - 1 <=> k s < b
    if (s > 0) {
        lo = std::max(lo, ceil_div<T>(a, s));
        hi = std::min(hi, ceil_div<T>(b, s) - 1);
    } else if (s < 0) {
        hi = std::min(hi, floor_div<T>(a, s));
        lo = std::max(lo, floor_div<T>(b, s) + 1);
    } else if (!(a <= 0 && 0 < b)) {
        return false;
    }
    if (lo > hi) return false;
    first = static_cast<std::int64_t>(lo);
    last = static_cast<std::int64_t>(hi);
    return true;
}

template <bool XMajor, bool Dotted, class T>
void walk(const Surface& s, const MajorLine& l, std::int64_t first, std::int64_t last, std::uint32_t colour) {
    const T wrap = 2 * T(l.du);
    const T step = 2 * T(l.dv);
    // The state at the first visible step: 2 first dv + du = carry wrap + r.
    std::int64_t v = l.v0;
    T r = T(l.du);
    if (first != 0) {
        const i128 n = i128{first} * 2 * l.dv + l.du;
        const i128 carry = floor_div<i128>(n, 2 * i128{l.du});
        v += static_cast<std::int64_t>(carry);
        r = T(n - carry * 2 * i128{l.du});
    }
    const std::int64_t u = l.u0 + first;
    const std::ptrdiff_t major_step = XMajor ? 1 : s.width;
    const std::ptrdiff_t minor_step = (l.dv >= 0 ? 1 : -1) * (XMajor ? s.width : 1);
    std::uint32_t* p = s.pixels + (XMajor ? v * s.width + u : u * s.width + v);
    int phase = 0, phase_step = 1;
    if (Dotted) {
        phase = static_cast<int>((l.reversed ? l.du - first : first) % 6);
        phase_step = l.reversed ? 5 : 1;  // -1 modulo 6
    }
    for (std::int64_t k = first;; ++k) {
        if (Dotted) {
            *p = phase < 3 ? colour : white_pixel;
            phase += phase_step;
            if (phase >= 6) phase -= 6;
        } else {
            *p = colour;
        }
        if (k == last) break;
        p += major_step;
        r += step;
        if (l.dv >= 0) {
            if (r >= wrap) {
                r -= wrap;
                p += minor_step;
            }
        } else if (r < 0) {
            r += wrap;
            p += minor_step;
        }
    }
}

template <bool XMajor, bool Dotted>
void walk_visible(const Surface& s, const MajorLine& l, bool whole, std::uint32_t colour) {
    const int u_size = XMajor ? s.width : s.height;
    const int v_size = XMajor ? s.height : s.width;
    std::int64_t first = 0, last = l.du;
    if (!whole) {
        constexpr std::int64_t small = std::int64_t{1} << 28;
        const bool fits = std::llabs(l.u0) < small && std::llabs(l.v0) < small && l.du < small &&
                          std::llabs(l.dv) < small;
        const bool seen = fits ? visible_steps<std::int64_t>(l, u_size, v_size, first, last)
                               : visible_steps<i128>(l, u_size, v_size, first, last);
        if (!seen) return;
    }
    if (l.du < (std::int64_t{1} << 60)) {
        walk<XMajor, Dotted, std::int64_t>(s, l, first, last, colour);
    } else {
        walk<XMajor, Dotted, i128>(s, l, first, last, colour);
    }
}

template <bool Dotted>
void draw_major(const Surface& s, DevicePoint from, DevicePoint to, std::uint32_t colour) {
    const bool whole = on_surface(s, from) && on_surface(s, to);
    const std::int64_t dx = to.x - from.x, dy = to.y - from.y;
    if (std::llabs(dx) >= std::llabs(dy)) {
        const bool reversed = dx < 0;
        const DevicePoint a = reversed ? to : from;
        walk_visible<true, Dotted>(s, {a.x, a.y, std::llabs(dx), reversed ? -dy : dy, reversed}, whole, colour);
    } else {
        const bool reversed = dy < 0;
        const DevicePoint a = reversed ? to : from;
        walk_visible<false, Dotted>(s, {a.y, a.x, std::llabs(dy), reversed ? -dx : dx, reversed}, whole, colour);
    }
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing is left.
bool clip_segment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax, double ymax) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

// The part of the segment whose major coordinate lies within `margin` of
// the surface, in doubles. Cut exactly: the minor coordinate at the cut is
// a ratio of integers, so far-away ends lose no precision near the surface.
bool cut_near_surface(const Surface& s, DevicePoint a, DevicePoint b, std::int64_t margin, double& x0, double& y0,
                      double& x1, double& y1) {
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t u0 = x_major ? a.x : a.y, v0 = x_major ? a.y : a.x;
    const std::int64_t du = x_major ? dx : dy, dv = x_major ? dy : dx;
    const std::int64_t size = x_major ? s.width : s.height;
    const std::int64_t lo = std::max(std::min(u0, u0 + du), -margin);
    const std::int64_t hi = std::min(std::max(u0, u0 + du), size - 1 + margin);
    if (lo > hi) return false;
    auto minor_at = [&](std::int64_t u) {
        if (du == 0) return static_cast<double>(v0);
        const i128 n = i128{u - u0} * dv;
        const i128 q = n / du;
        return static_cast<double>(static_cast<std::int64_t>(v0 + q)) +
               static_cast<double>(static_cast<std::int64_t>(n - q * du)) / static_cast<double>(du);
    };
    const double first_u = static_cast<double>(lo), last_u = static_cast<double>(hi);
    const double first_v = minor_at(lo), last_v = minor_at(hi);
    x0 = x_major ? first_u : first_v;
    y0 = x_major ? first_v : first_u;
    x1 = x_major ? last_u : last_v;
    y1 = x_major ? last_v : last_u;
    return true;
}

// The x interval of row y within distance r of the segment: the union of
// the two end discs and the band along the segment, one interval since the
// shape is convex.
bool row_interval(double y, double x0, double y0, double x1, double y1, double r, double& lo, double& hi) {
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    auto add = [&](double a, double b) {
        if (a > b) return;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    };
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        const double h = r * r - (y - cy) * (y - cy);
        if (h >= 0.0) add(cx - std::sqrt(h), cx + std::sqrt(h));
    }
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    if (len2 > 0.0) {
        const double yy = y - y0, reach = r * std::sqrt(len2);
        double a = -HUGE_VAL, b = HUGE_VAL;
        bool empty = false;
        // along: 0 <= (x - x0) dx + yy dy <= len2
        if (dx != 0.0) {
            double p = -yy * dy / dx, q = (len2 - yy * dy) / dx;
            if (dx < 0.0) std::swap(p, q);
            a = std::max(a, x0 + p);
            b = std::min(b, x0 + q);
        } else {
            empty = yy * dy < 0.0 || yy * dy > len2;
        }
        // across: |(x - x0) dy - yy dx| <= r |d|
        if (dy != 0.0) {
            double p = (yy * dx - reach) / dy, q = (yy * dx + reach) / dy;
            if (dy < 0.0) std::swap(p, q);
            a = std::max(a, x0 + p);
            b = std::min(b, x0 + q);
        } else {
            empty = empty || std::fabs(yy * dx) > reach;
        }
        if (!empty) add(a, b);
    }
    return lo <= hi;
}

}  // namespace

void draw_line(Surface s, DevicePoint from, DevicePoint to, std::uint32_t colour, LineStyle style) {
    if (s.width <= 0 || s.height <= 0) return;
    if (style == LineStyle::Dot) {
        draw_major<true>(s, from, to, colour);
    } else {
        draw_major<false>(s, from, to, colour);
    }
}

void draw_wide_line(Surface s, DevicePoint from, DevicePoint to, std::int64_t width, std::uint32_t colour) {
    if (width <= 1) {
        draw_line(s, from, to, colour, LineStyle::Solid);
        return;
    }
    if (s.width <= 0 || s.height <= 0) return;
    const double r = static_cast<double>(width) / 2.0;
    // What lies beyond r of the surface adds no pixel; cutting it off keeps
    // the arithmetic small and the ends' discs inside the cut.
    const double margin = r + 2.0;
    double x0, y0, x1, y1;
    if (!cut_near_surface(s, from, to, static_cast<std::int64_t>(margin) + 1, x0, y0, x1, y1)) return;
    if (!clip_segment(x0, y0, x1, y1, -margin, -margin, s.width - 1 + margin, s.height - 1 + margin)) return;
    const int row_first = static_cast<int>(std::max(0.0, std::ceil(std::min(y0, y1) - r)));
    const int row_last = static_cast<int>(std::min(s.height - 1.0, std::floor(std::max(y0, y1) + r)));
    for (int y = row_first; y <= row_last; ++y) {
        double lo, hi;
        if (!row_interval(y, x0, y0, x1, y1, r, lo, hi)) continue;
        const double first = std::max(0.0, std::ceil(lo));
        const double last = std::min(s.width - 1.0, std::floor(hi));
        if (first > last) continue;
        std::uint32_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
        std::fill(row + static_cast<int>(first), row + static_cast<int>(last) + 1, colour);
    }
}

void fill_rect(Surface s, DevicePoint a, DevicePoint b, std::uint32_t colour) {
    const std::int64_t x0 = std::max<std::int64_t>(0, std::min(a.x, b.x));
    const std::int64_t x1 = std::min<std::int64_t>(s.width, std::max(a.x, b.x));
    const std::int64_t y0 = std::max<std::int64_t>(0, std::min(a.y, b.y));
    const std::int64_t y1 = std::min<std::int64_t>(s.height, std::max(a.y, b.y));
    if (x0 >= x1 || y0 >= y1) return;
    // One row filled, the others copied from it: copies run at memory speed.
    std::uint32_t* first = s.pixels + y0 * s.width + x0;
    std::fill(first, first + (x1 - x0), colour);
    for (std::int64_t y = y0 + 1; y < y1; ++y) {
        std::memcpy(s.pixels + y * s.width + x0, first, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    }
}

}  // namespace orvantis::platform::core
