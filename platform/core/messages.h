// The message queue's entry points for the other services.
#ifndef ORVANTIS_PLATFORM_CORE_MESSAGES_H
#define ORVANTIS_PLATFORM_CORE_MESSAGES_H

#include "platform/win32.h"

namespace orvantis::platform::core {

// Queues a message at the back (posted) or the front (a translated key's
// character, which comes before further input).
void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool at_front = false);

// Something arrived that a waiting WaitMessage must see.
void note_arrival();

// Runs the window procedure at once (a sent message); 0 for a window that is gone.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers WM_PAINT to one window whose update region is pending; false
// when none is.
bool deliver_paint();

}  // namespace orvantis::platform::core

#endif
