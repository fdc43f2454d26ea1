// Device contexts of a window's client area, for painting and at any time.
#include <algorithm>

#include "platform/core/gdi.h"

using namespace orvantis::platform;
using namespace orvantis::platform::core;

HDC WINAPI GetDC(HWND hWnd) {
    // Null passes this check and reaches create_window_dc as it is; a non-null handle must name a
    // window.
    if (hWnd != nullptr && find_window(hWnd) == nullptr) return nullptr;
    return create_window_dc(hWnd);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    const Dc* dc = find_dc(hDC);
    // A memory context is refused with 0 and left alone, as is a handle that names none.
    if (dc == nullptr || dc->memory) return 0;
    free_dc(hDC);
    present_if_dirty(hWnd);
    return 1;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Window* w = find_window(hWnd);
    if (w == nullptr || lpPaint == nullptr) return nullptr;
    const HDC hdc = create_window_dc(hWnd);
    const ClientSize client = w->client();
    const Brush* background = state().brushes.find(w->cls.cls.hbrBackground);
    const bool erase = w->erase && background != nullptr;
    if (erase) {
        fill_rect(surface_of(*find_dc(hdc)), {0, 0}, {client.width, client.height}, pixel_of(background->colour));
        w->dirty = true;
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->fErase = w->erase && !erase;  // the application erases when the class has no brush
    // A minimised window gets an empty 0 by 0 rectangle, as client() hides its stored size.
    lpPaint->rcPaint = RECT{0, 0, client.width, client.height};
    // With invalid false again, the next invalidate() notes a new arrival; left set, it would
    // absorb later requests. erase is cleared only now because fErase above still reads it.
    w->invalid = false;
    w->erase = false;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint == nullptr) return FALSE;
    free_dc(lpPaint->hdc);
    present_if_dirty(hWnd);
    return TRUE;
}
