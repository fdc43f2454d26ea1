// What a front end reports the user did, turned into messages.
#include "platform/core/menus.h"
#include "platform/core/messages.h"
#include "platform/core/state.h"
#include "platform/core/windows.h"

namespace orvantis::platform {

using namespace core;

namespace {

// A window takes input when it can be seen and no box or dialog it owns is open.
bool takes_input(HWND hwnd) {
    const Window* w = find_window(hwnd);
    return w != nullptr && w->visible && w->disabled == 0;
}

}  // namespace

Input choose_menu_item(HWND hwnd, UINT command) {
    if (!takes_input(hwnd)) return Input::Ignored;
    const MenuEntry* entry = find_menu_entry(find_window(hwnd)->menu, command);
    if (entry == nullptr) return Input::Ignored;
    if (entry->state != MF_ENABLED) return Input::Grayed;
    post(hwnd, WM_COMMAND, command, 0);
    return Input::Posted;
}

Input press_key(HWND hwnd, UINT virtual_key, char character) {
    if (!takes_input(hwnd)) return Input::Ignored;
    // Repeat count 1; the character rides in the scan-code bits, which is
    // what TranslateMessage reads.
    const LPARAM lparam = 1 | (static_cast<LPARAM>(static_cast<unsigned char>(character)) << 16);
    post(hwnd, WM_KEYDOWN, virtual_key, lparam);
    return Input::Posted;
}

Input click_close_box(HWND hwnd) {
    if (!takes_input(hwnd)) return Input::Ignored;
    post(hwnd, WM_CLOSE, 0, 0);
    return Input::Posted;
}

void minimize_window(HWND hwnd) {
    const Window* w = find_window(hwnd);
    if (w == nullptr || !w->visible || w->minimized) return;
    change_client(hwnd, w->full_client, true);
}

void restore_window(HWND hwnd) {
    const Window* w = find_window(hwnd);
    if (w == nullptr || !w->minimized) return;
    change_client(hwnd, w->full_client, false);
}

void resize_client(HWND hwnd, int width, int height) {
    const Window* w = find_window(hwnd);
    if (w == nullptr || width < 0 || height < 0) return;
    if (w->full_client.width == width && w->full_client.height == height) return;
    change_client(hwnd, {width, height}, w->minimized);
}

}  // namespace orvantis::platform
