// Windows: what the other services need to know and change about them.
#ifndef ORVANTIS_PLATFORM_CORE_WINDOWS_H
#define ORVANTIS_PLATFORM_CORE_WINDOWS_H

#include "platform/core/state.h"

namespace orvantis::platform::core {

// Marks the whole client area for repainting, when there is one to see;
// `erase` has BeginPaint fill it with the class background first.
void invalidate(Window& window, bool erase);

// The client area becomes `full` (its size when not minimised), minimised
// or not; the window is invalidated and told with a sent WM_SIZE.
void change_client(HWND hwnd, ClientSize full, bool minimized);

}  // namespace orvantis::platform::core

#endif
