// The layer's process-wide state: every window, class, queued message,
// modal loop and GDI object, in one place. The services (the other files
// of platform/core) read and change it; tests start afresh with reset().
#ifndef ORVANTIS_PLATFORM_CORE_STATE_H
#define ORVANTIS_PLATFORM_CORE_STATE_H

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handles.h"
#include "platform/core/mapping.h"
#include "platform/core/resource_table.h"
#include "platform/frontend.h"
#include "platform/win32.h"

namespace orvantis::platform {
class GdiObserver;
}

namespace orvantis::platform::core {

struct WindowClass {
    std::string name;
    const OrvResourceMenu* menu;  // the class's menu resource, if any
    WNDCLASSA cls;                // its names cleared: the class keeps its own
};

struct MenuEntry {
    UINT command;
    std::string text;
    UINT state;  // MF_ENABLED, or MF_GRAYED / MF_DISABLED bits
};

struct MenuPopup {
    std::string text;
    std::vector<MenuEntry> entries;
};

struct Menu {
    HWND owner;
    std::vector<MenuPopup> popups;
};

struct Window {
    WNDPROC proc;
    WindowClass cls;
    std::string title;
    DWORD style;
    HMENU menu;
    bool visible = false;
    bool minimized = false;
    bool destroying = false;
    int disabled = 0;  // modal loops owned by this window that are open
    ClientSize full_client{};  // the client size when not minimised
    std::vector<std::uint32_t> pixels;  // full_client, 0x00RRGGBB
    bool invalid = false;  // an update region is pending
    bool erase = false;
    bool dirty = false;  // pixels changed since they were last presented

    ClientSize client() const { return minimized ? ClientSize{0, 0} : full_client; }
};

struct Bitmap {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    bool stock = false;
    int selected = 0;  // device contexts holding it
};

struct Pen {
    int style;  // PS_SOLID or PS_DOT
    int width;  // as created, in logical units; 0 is one pixel
    COLORREF colour;
    bool stock = false;
    int selected = 0;
};

struct Brush {
    COLORREF colour;
    bool stock = false;
    int selected = 0;
};

struct Dc {
    bool memory;
    HWND window;  // the window of a window context
    HGDIOBJ bitmap;
    Bitmap* bitmap_object;
    HGDIOBJ pen;
    Pen* pen_object;
    HGDIOBJ brush;
    Brush* brush_object;
    Mapping mapping;
    POINT position{0, 0};  // current position, logical
};

// An open message box or file dialog and, once given, its answer.
struct ModalLoop {
    Modal kind = Modal::None;
    HWND owner = nullptr;
    bool answered = false;
    int result = 0;            // a box's button
    bool chosen = false;       // a dialog: a path was chosen
    std::string path;
    DWORD error = 0;           // a dialog's failure
};

struct State {
    Frontend* frontend;

    std::vector<WindowClass> classes;
    HandleTable<Window, Kind::Window> windows;
    HandleTable<Menu, Kind::Menu> menus;

    std::deque<MSG> queue;
    std::uint64_t arrivals = 0;       // messages and paint requests that came
    std::uint64_t arrivals_seen = 0;  // ... when the queue was last examined
    bool quit = false;
    int quit_code = 0;

    std::vector<ModalLoop*> modals;  // innermost last
    DWORD dialog_error = 0;

    HandleTable<Dc, Kind::Dc> dcs;
    HandleTable<Bitmap, Kind::Bitmap> bitmaps;
    HandleTable<Pen, Kind::Pen> pens;
    HandleTable<Brush, Kind::Brush> brushes;
    HGDIOBJ black_pen;
    HGDIOBJ white_brush;
    HGDIOBJ default_bitmap;  // the 1 by 1 bitmap of a new memory context
    GdiObserver* observer = nullptr;

    FaultPlan faults;
};

State& state();

// Forgets every window, class, message, object and planned failure, and
// puts the null front end back.
void reset();

Frontend& frontend();

// Looks up objects by handle; null for a stale or foreign handle.
inline Window* find_window(HWND hwnd) { return state().windows.find(hwnd); }
inline Dc* find_dc(HDC hdc) { return state().dcs.find(hdc); }

}  // namespace orvantis::platform::core

#endif
