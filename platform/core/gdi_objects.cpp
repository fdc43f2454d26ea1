// GDI objects: memory contexts, bitmaps, pens and brushes, selecting and
// deleting them.
#include <new>

#include "platform/core/faults.h"
#include "platform/core/gdi.h"

namespace orvantis::platform::core {

namespace {

// Larger bitmaps fail as an exhausted system would, rather than exhaust this one.
constexpr long long max_bitmap_pixels = 1LL << 28;

// Counts the context as a user of each object it starts with; free_dc gives these counts back. A
// window context has no bitmap object, which is why free_dc tests that pointer.
Dc new_dc(bool memory, HWND window) {
    State& s = state();
    Dc dc{};
    dc.memory = memory;
    dc.window = window;
    if (memory) {
        dc.bitmap = s.default_bitmap;
        // Keeping plain pointers works because the table gives each object its own allocation, and
        // DeleteObject does not remove one while it is selected.
        dc.bitmap_object = s.bitmaps.find(s.default_bitmap);
        ++dc.bitmap_object->selected;
    }
    dc.pen = s.black_pen;
    dc.pen_object = s.pens.find(s.black_pen);
    ++dc.pen_object->selected;
    dc.brush = s.white_brush;
    dc.brush_object = s.brushes.find(s.white_brush);
    ++dc.brush_object->selected;
    return dc;
}

// Puts `object` in `slot`, keeping the selection counts, and returns what it replaced.
template <class T>
HGDIOBJ swap_in(HGDIOBJ& slot, T*& slot_object, HGDIOBJ object, T* found) {
    const HGDIOBJ previous = slot;
    // Selecting the object already in the slot lowers and then raises the same count, leaving it
    // unchanged.
    --slot_object->selected;
    ++found->selected;
    slot = object;
    slot_object = found;
    return previous;
}

}  // namespace

HDC create_window_dc(HWND hwnd) { return static_cast<HDC>(state().dcs.add(new_dc(false, hwnd)).first); }

bool free_dc(HDC hdc) {
    Dc* dc = find_dc(hdc);
    if (dc == nullptr) return false;
    if (dc->bitmap_object != nullptr) --dc->bitmap_object->selected;
    --dc->pen_object->selected;
    --dc->brush_object->selected;
    // Comes last, because removal destroys the context that dc points to. The counts released
    // above let DeleteObject free the objects again.
    state().dcs.remove(hdc);
    return true;
}

}  // namespace orvantis::platform::core

using namespace orvantis::platform;
using namespace orvantis::platform::core;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    // Asked before the arguments are checked, so calls with a bad handle also count towards the
    // planned number.
    if (call_fails(Service::CreateCompatibleDC)) return nullptr;
    // A null handle is accepted. Any other must name a live context, though nothing is read from
    // it.
    if (hdc != nullptr && find_dc(hdc) == nullptr) return nullptr;
    return static_cast<HDC>(state().dcs.add(new_dc(true, nullptr)).first);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (call_fails(Service::CreateCompatibleBitmap)) return nullptr;
    // Multiplied in 64 bits, since 65536 * 65536 would overflow an int. 16384 * 16384 is exactly
    // the limit and passes; a zero size gives an empty bitmap.
    if (find_dc(hdc) == nullptr || cx < 0 || cy < 0 || static_cast<long long>(cx) * cy > max_bitmap_pixels) {
        return nullptr;
    }
    // An allocation within the limit can still fail, and callers expect a null handle then, not an
    // exception.
    try {
        Bitmap bitmap{cx, cy, std::vector<std::uint32_t>(static_cast<std::size_t>(cx) * cy, 0), false};
        return static_cast<HBITMAP>(state().bitmaps.add(std::move(bitmap)).first);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    Dc* dc = find_dc(hdc);
    if (dc == nullptr) return nullptr;
    State& s = state();
    // The kind bits only pick the table; its find then checks index and generation, so a stale
    // handle yields null.
    switch (kind_of(h)) {
    case Kind::Bitmap: {
        // Stock bitmaps are exempt from the limit below, and selecting the bitmap already held
        // succeeds.
        Bitmap* b = s.bitmaps.find(h);
        // A bitmap belongs to one memory context at a time.
        if (b == nullptr || !dc->memory || (b->selected > 0 && !b->stock && h != dc->bitmap)) return nullptr;
        return swap_in(dc->bitmap, dc->bitmap_object, h, b);
    }
    case Kind::Pen: {
        Pen* p = s.pens.find(h);
        return p != nullptr ? swap_in(dc->pen, dc->pen_object, h, p) : nullptr;
    }
    case Kind::Brush: {
        Brush* b = s.brushes.find(h);
        return b != nullptr ? swap_in(dc->brush, dc->brush_object, h, b) : nullptr;
    }
    default:
        return nullptr;
    }
}

namespace {

// Stock objects stay; objects still selected somewhere are not freed.
template <class Table>
BOOL delete_from(Table& table, HGDIOBJ h) {
    auto* object = table.find(h);
    if (object == nullptr) return FALSE;
    // Tested before the selection count, so a stock object reports success even while selected,
    // and stays in place.
    if (object->stock) return TRUE;
    if (object->selected > 0) return FALSE;
    table.remove(h);
    return TRUE;
}

}  // namespace

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    State& s = state();
    switch (kind_of(ho)) {
    case Kind::Bitmap:
        return delete_from(s.bitmaps, ho);
    case Kind::Pen:
        return delete_from(s.pens, ho);
    case Kind::Brush:
        return delete_from(s.brushes, ho);
    default:
        return FALSE;
    }
}

BOOL WINAPI DeleteDC(HDC hdc) { return free_dc(hdc) ? TRUE : FALSE; }

HGDIOBJ WINAPI GetStockObject(int i) {
    switch (i) {
    case BLACK_PEN:
        return state().black_pen;
    case WHITE_BRUSH:
        return state().white_brush;
    default:
        return nullptr;
    }
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID && iStyle != PS_DOT) return nullptr;
    // Drops the top byte of the colour: 0x02123456 is stored as 0x123456. The width stays in
    // logical units; LineTo scales it by the mapping in force when it draws.
    return static_cast<HPEN>(state().pens.add(Pen{iStyle, cWidth, color & 0xffffff, false}).first);
}
