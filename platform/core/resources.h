// The program's resources: its generated table, looked up by number or name.
#ifndef ORVANTIS_PLATFORM_CORE_RESOURCES_H
#define ORVANTIS_PLATFORM_CORE_RESOURCES_H

#include "platform/core/resource_table.h"
#include "platform/win32.h"

namespace orvantis::platform::core {

// The menu that `name` (MAKEINTRESOURCEA(n) or a string) names; null when
// there is none, or no table.
const OrvResourceMenu* find_menu_resource(LPCSTR name);

}  // namespace orvantis::platform::core

#endif
