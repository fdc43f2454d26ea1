// Drawing on device contexts: lines, fills and block transfers.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/gdi.h"
#include "platform/core/trace.h"

namespace orvantis::platform::core {

// The result borrows the pixel storage of the bitmap or window, so use it at once and do not keep
// it across a resize or deletion.
Surface surface_of(const Dc& dc) {
    if (dc.memory) {
        Bitmap& b = *dc.bitmap_object;
        return Surface{b.pixels.data(), b.width, b.height};
    }
    Window* w = find_window(dc.window);
    if (w == nullptr) return Surface{nullptr, 0, 0};
    const ClientSize client = w->client();
    return Surface{w->pixels.data(), client.width, client.height};
}

void present_if_dirty(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (w == nullptr || !w->dirty) return;
    // Cleared before the front end is called, so that drawing done during the call marks the
    // window again and is not lost.
    w->dirty = false;
    frontend().present(hwnd, client_pixels(hwnd));
}

namespace {

// Only sets a flag: a run of drawing calls leads to one presentation, made later by
// present_if_dirty or GdiFlush.
void touched(const Dc& dc) {
    if (dc.memory) return;
    if (Window* w = find_window(dc.window)) w->dirty = true;
}

// Brings a 64-bit sum back into int range instead of letting it wrap: 2147483000 + 1000 becomes
// 2147483647.
int saturate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

}  // namespace orvantis::platform::core

using namespace orvantis::platform;
using namespace orvantis::platform::core;

void orvantis::platform::observe_gdi(GdiObserver* observer) { state().observer = observer; }

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    Dc* dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    if (lppt != nullptr) *lppt = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    Dc* dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    const Pen& pen = *dc->pen_object;
    const DevicePoint from = to_device(dc->mapping, dc->position.x, dc->position.y);
    const DevicePoint to = to_device(dc->mapping, x, y);
    const Surface surface = surface_of(*dc);
    const std::uint32_t colour = pixel_of(pen.colour);
    // A dotted pen is drawn thin whatever its width. Otherwise a width above 0 is scaled by the
    // mapping, and a width of 0 or less gives a thin solid line.
    if (pen.style == PS_DOT) {
        draw_line(surface, from, to, colour, LineStyle::Dot);
    } else if (pen.width > 0) {
        draw_wide_line(surface, from, to, device_width(dc->mapping, pen.width), colour);
    } else {
        draw_line(surface, from, to, colour, LineStyle::Solid);
    }
    // The record takes its logical start from dc->position, so it must be built before the
    // position moves on below.
    if (GdiObserver* observer = state().observer; observer != nullptr && dc->memory) {
        observer->line_drawn(LineRecord{pen.style, pen.width, pen.colour, dc->position, POINT{x, y}, from, to});
    }
    dc->position = POINT{x, y};
    touched(*dc);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Dc* dc = find_dc(hdc);
    if (dc == nullptr || (rop != WHITENESS && rop != BLACKNESS)) return FALSE;
    const DevicePoint a = to_device(dc->mapping, x, y);
    // The far corner is mapped as a point of its own, not as a scaled size, so neighbouring
    // rectangles meet without gap or overlap. At 3 pixels per 2 units, x = 0 with w = 1 ends at
    // round(1.5) = 2, where a rectangle at x = 1 begins.
    const DevicePoint b = to_device(dc->mapping, saturate(0LL + x + w), saturate(0LL + y + h));
    fill_rect(surface_of(*dc), a, b, rop == WHITENESS ? white_pixel : 0);
    touched(*dc);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    Dc* dst = find_dc(hdc);
    if (dst == nullptr) return FALSE;
    // Handled before the source is looked up, since these two operations need none. PatBlt maps
    // both corners, so here cx and cy are logical units, unlike in the copy below.
    if (rop == WHITENESS || rop == BLACKNESS) return PatBlt(hdc, x, y, cx, cy, rop);
    Dc* src = find_dc(hdcSrc);
    if (src == nullptr || rop != SRCCOPY) return FALSE;
    // Sizes are in pixels: the transfer copies, it does not stretch.
    const DevicePoint d = to_device(dst->mapping, x, y);
    const DevicePoint s = to_device(src->mapping, x1, y1);
    const Surface to = surface_of(*dst);
    const Surface from = surface_of(*src);
    // Clip the rectangle to both surfaces.
    std::int64_t dx = d.x, dy = d.y, sx = s.x, sy = s.y, w = std::max(cx, 0), h = std::max(cy, 0);
    // The columns to cut are the larger overhang past the left edges. With dx = -3, sx = 2 and w =
    // 10, left is 3, giving dx = 0, sx = 5 and w = 7.
    const std::int64_t left = std::max<std::int64_t>({0, -dx, -sx});
    const std::int64_t top = std::max<std::int64_t>({0, -dy, -sy});
    dx += left, sx += left, w -= left;
    dy += top, sy += top, h -= top;
    // Either size can drop to zero or below when nothing overlaps or a surface is empty; the loop
    // then makes no pass and the pixel pointers stay unused.
    w = std::min<std::int64_t>({w, to.width - dx, from.width - sx});
    h = std::min<std::int64_t>({h, to.height - dy, from.height - sy});
    // Within one surface, rows moving down are copied from the bottom up.
    const bool upward = to.pixels == from.pixels && dy > sy;
    for (std::int64_t i = 0; i < h && w > 0; ++i) {
        const std::int64_t row = upward ? h - 1 - i : i;
        // Row order protects vertical overlap; memmove covers a sideways shift, where source and
        // target share a row.
        std::memmove(to.pixels + (dy + row) * to.width + dx, from.pixels + (sy + row) * from.width + sx,
                     static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
    touched(*dst);
    if (GdiObserver* observer = state().observer; observer != nullptr && src->memory && !dst->memory) {
        observer->copied_to_window(dst->window);
    }
    return TRUE;
}

BOOL WINAPI GdiFlush(void) {
    std::vector<HWND> windows;
    state().windows.for_each([&](void* handle, Window& w) {
        if (w.dirty) windows.push_back(static_cast<HWND>(handle));
    });
    // Presented after the walk, so front end code does not run while the table is being traversed.
    // Each handle is looked up again, so a window gone by then is skipped.
    for (HWND hwnd : windows) present_if_dirty(hwnd);
    return TRUE;
}
