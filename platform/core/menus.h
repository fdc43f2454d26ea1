// Menus: built from the menu resource for a window, looked up by command.
#ifndef ORVANTIS_PLATFORM_CORE_MENUS_H
#define ORVANTIS_PLATFORM_CORE_MENUS_H

#include <vector>

#include "platform/core/resource_table.h"
#include "platform/core/state.h"

namespace orvantis::platform::core {

// A new menu for `owner` from `resource` (null gives no menu).
HMENU create_menu(HWND owner, const OrvResourceMenu* resource);

// The menu bar as a front end shows it.
std::vector<Popup> menu_bar_of(HMENU menu);

// The item with `command`, or null.
MenuEntry* find_menu_entry(HMENU menu, UINT command);

void destroy_menu(HMENU menu);

}  // namespace orvantis::platform::core

#endif
