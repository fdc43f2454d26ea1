/*
 * Turns a menu resource into a stored menu, reached afterwards through the handle that create_menu
 * returns. The state of each entry lives in that stored menu: menu_bar_of copies it out for
 * display, while EnableMenuItem changes it and then passes the change to the front end under the
 * owner window kept since creation.
 */
#include "platform/core/menus.h"

namespace orvantis::platform::core {

namespace {
constexpr UINT state_bits = MF_GRAYED | MF_DISABLED;
}

HMENU create_menu(HWND owner, const OrvResourceMenu* resource) {
    if (resource == nullptr) return nullptr;
    Menu menu{owner, {}};
    for (unsigned p = 0; p < resource->num_popups; ++p) {
        const OrvResourcePopup& popup = resource->popups[p];
        MenuPopup built{popup.text, {}};
        for (unsigned i = 0; i < popup.num_items; ++i) {
            const OrvResourceMenuItem& item = popup.items[i];
            if (item.text == nullptr) continue;  // separators take no command
            built.entries.push_back({item.command, item.text, item.flags & state_bits});
        }
        menu.popups.push_back(std::move(built));
    }
    return static_cast<HMENU>(state().menus.add(std::move(menu)).first);
}

std::vector<Popup> menu_bar_of(HMENU handle) {
    std::vector<Popup> bar;
    const Menu* menu = state().menus.find(handle);
    if (menu == nullptr) return bar;
    for (const MenuPopup& popup : menu->popups) {
        Popup shown{popup.text, {}};
        // MF_ENABLED is 0, so either state bit, grayed or disabled, makes the item show as off.
        for (const MenuEntry& e : popup.entries) shown.items.push_back({e.command, e.text, e.state != MF_ENABLED});
        bar.push_back(std::move(shown));
    }
    return bar;
}

MenuEntry* find_menu_entry(HMENU handle, UINT command) {
    Menu* menu = state().menus.find(handle);
    if (menu == nullptr) return nullptr;
    for (MenuPopup& popup : menu->popups) {
        for (MenuEntry& e : popup.entries) {
            // If a command occurs twice, the first entry in popup order is the one found and
            // changed.
            if (e.command == command) return &e;
        }
    }
    return nullptr;
}

void destroy_menu(HMENU menu) { state().menus.remove(menu); }

}  // namespace orvantis::platform::core

using namespace orvantis::platform::core;

HMENU WINAPI GetMenu(HWND hWnd) {
    const Window* w = find_window(hWnd);
    return w != nullptr ? w->menu : nullptr;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    MenuEntry* entry = find_menu_entry(hMenu, uIDEnableItem);
    if (entry == nullptr) return -1;
    const UINT previous = entry->state;
    // Other bits are dropped: MF_GRAYED | MF_CHECKED is stored as MF_GRAYED alone.
    entry->state = uEnable & state_bits;
    // The lookup cannot fail here, because the entry was just found in this same menu.
    const HWND owner = state().menus.find(hMenu)->owner;
    frontend().set_menu_item(owner, uIDEnableItem, entry->state != MF_ENABLED);
    return static_cast<BOOL>(previous);
}
