// Window classes and windows: creation, showing, destruction, title,
// client area and its invalidation.
#include "platform/core/windows.h"

#include <algorithm>
#include <strings.h>

#include "platform/core/menus.h"
#include "platform/core/messages.h"
#include "platform/core/resources.h"

namespace orvantis::platform::core {

namespace {

constexpr int default_outer_size = 350;

LPARAM size_lparam(ClientSize size) {
    // Width goes in the low word and height in the high one: 640 by 480 gives 0x01E00280. The
    // masks keep a large width from spilling into the height.
    return static_cast<LPARAM>((static_cast<DWORD>(size.height & 0xffff) << 16) | (size.width & 0xffff));
}

const WindowClass* find_class(LPCSTR name) {
    // An integer in place of a name is rejected before strcasecmp could read it as a pointer, so
    // the ATOM from RegisterClassA finds no class here.
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    for (const WindowClass& c : state().classes) {
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    }
    return nullptr;
}

}  // namespace

void invalidate(Window& window, bool erase) {
    const ClientSize client = window.client();
    if (!window.visible || client.width == 0 || client.height == 0) return;
    // Requests merge until the next BeginPaint: a call with erase true and then one with false
    // leave erase set and note a single arrival.
    window.erase = window.erase || erase;
    if (!window.invalid) {
        window.invalid = true;
        note_arrival();
    }
}

void change_client(HWND hwnd, ClientSize full, bool minimized) {
    Window* w = find_window(hwnd);
    if (w == nullptr) return;
    // The surface is made anew, in white, only when the full size differs. Minimising and
    // restoring at the same size keeps what was drawn.
    if (full.width != w->full_client.width || full.height != w->full_client.height) {
        w->full_client = full;
        w->pixels.assign(static_cast<std::size_t>(full.width) * full.height, 0xffffff);
    }
    w->minimized = minimized;
    if (minimized) w->invalid = false;  // nothing of it can be seen
    invalidate(*w, true);
    // Sent last, so that the window procedure already sees the new size. It may destroy the
    // window, so w is not used after this.
    send(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED, size_lparam(w->client()));
}

}  // namespace orvantis::platform::core

using namespace orvantis::platform;
using namespace orvantis::platform::core;

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
    if (call_fails(Service::RegisterClass)) return 0;
    if (lpWndClass == nullptr || lpWndClass->lpfnWndProc == nullptr || lpWndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || find_class(lpWndClass->lpszClassName) != nullptr) {
        return 0;
    }
    auto& classes = state().classes;
    classes.push_back({lpWndClass->lpszClassName, find_menu_resource(lpWndClass->lpszMenuName), *lpWndClass});
    // The name now lives in the class's own string and the menu has been looked up, so the
    // caller's strings need not outlive the call.
    classes.back().cls.lpszClassName = nullptr;
    classes.back().cls.lpszMenuName = nullptr;
    // The atom is 0xC000 plus the class's index, so the first class gets 0xC000 and no success
    // looks like the 0 of a failure.
    return static_cast<ATOM>(0xC000 + classes.size() - 1);
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int, int, int nWidth,
                            int nHeight, HWND, HMENU hMenu, HINSTANCE, LPVOID) {
    if (call_fails(Service::CreateWindow)) return nullptr;
    const WindowClass* cls = find_class(lpClassName);
    if (cls == nullptr) return nullptr;
    Window window{};
    window.proc = cls->cls.lpfnWndProc;
    window.cls = *cls;
    window.title = lpWindowName != nullptr ? lpWindowName : "";
    window.style = dwStyle;
    auto [handle, w] = state().windows.add(std::move(window));
    const HWND hwnd = static_cast<HWND>(handle);
    // A handle that names no menu, null included, falls back to one built from the class's menu
    // resource.
    w->menu = state().menus.find(hMenu) != nullptr ? hMenu : create_menu(hwnd, cls->menu);
    if (Menu* menu = state().menus.find(w->menu)) menu->owner = hwnd;

    const WindowSpec spec{w->title, menu_bar_of(w->menu), nWidth == CW_USEDEFAULT ? default_outer_size : nWidth,
                          nHeight == CW_USEDEFAULT ? default_outer_size : nHeight, dwStyle};
    const std::optional<ClientSize> client = frontend().create_window(hwnd, spec);
    // The window was added to the table before the front end ran, so its handle could already be
    // used there. It is looked up again because it may be gone by now.
    w = find_window(hwnd);
    if (!client || w == nullptr) {
        if (w != nullptr) destroy_menu(w->menu);
        state().windows.remove(hwnd);
        return nullptr;
    }
    // The front end decides the client size; the width and height asked for are outer sizes. The
    // window stays hidden, and no WM_SIZE is sent from here.
    w->full_client = *client;
    w->pixels.assign(static_cast<std::size_t>(client->width) * client->height, 0xffffff);
    return hwnd;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window* w = find_window(hWnd);
    if (w == nullptr) return FALSE;
    const BOOL was_visible = w->visible;
    if (w->visible || nCmdShow == SW_HIDE) return was_visible;
    w->visible = true;
    frontend().show_window(hWnd);
    // Passing the size it already has keeps the pixels, yet still invalidates the window and sends
    // its first WM_SIZE. visible must be set before this, or invalidate() would ignore the window.
    change_client(hWnd, w->full_client, false);
    return was_visible;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window* w = find_window(hWnd);
    if (w == nullptr || w->destroying) return FALSE;
    // Set before WM_DESTROY is sent, so that a handler calling DestroyWindow again gets FALSE
    // instead of recursing.
    w->destroying = true;
    send(hWnd, WM_DESTROY, 0, 0);
    frontend().destroy_window(hWnd);
    w = find_window(hWnd);
    destroy_menu(w->menu);
    auto& queue = state().queue;
    // Purged after the handler and the front end have run, so that messages they queued for this
    // window go too. Messages for other windows keep their order.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == hWnd; }), queue.end());
    state().windows.remove(hWnd);
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    switch (Msg) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Painting nothing still matters: BeginPaint clears the pending update and fills in the
        // class background if an erase was asked for.
        if (BeginPaint(hWnd, &ps) != nullptr) EndPaint(hWnd, &ps);
        return 0;
    }
    default:
        return 0;
    }
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    const Window* w = find_window(hWnd);
    if (w == nullptr || lpRect == nullptr) return FALSE;
    const ClientSize client = w->client();
    *lpRect = RECT{0, 0, client.width, client.height};
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    Window* w = find_window(hWnd);
    if (w == nullptr) return FALSE;
    w->title = lpString != nullptr ? lpString : "";
    frontend().set_title(hWnd, w->title);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL bErase) {
    // The update region is kept whole: every paint redraws the client area.
    if (hWnd == nullptr) {
        // A null handle means every window; invalidate() skips those that are hidden or have an
        // empty client area.
        state().windows.for_each([&](void*, Window& w) { invalidate(w, bErase != FALSE); });
        return TRUE;
    }
    Window* w = find_window(hWnd);
    if (w == nullptr) return FALSE;
    invalidate(*w, bErase != FALSE);
    return TRUE;
}

WindowState orvantis::platform::window_state(HWND hwnd) {
    const Window* w = find_window(hwnd);
    if (w == nullptr) return WindowState{false, false, false, false, {0, 0}};
    // disabled is a count, so with two modal loops open on a window it is enabled again only when
    // both have ended.
    return WindowState{true, w->visible, w->minimized, w->disabled == 0, w->client()};
}

PixelView orvantis::platform::client_pixels(HWND hwnd) {
    const Window* w = find_window(hwnd);
    if (w == nullptr) return PixelView{nullptr, 0, 0};
    const ClientSize client = w->client();
    // The view points into the window's own buffer, so it holds only until the client size changes
    // or the window is removed. While minimised its size is 0 by 0, though the buffer is kept.
    return PixelView{w->pixels.data(), client.width, client.height};
}
