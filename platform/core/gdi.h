// Device contexts: what the drawing services share.
#ifndef ORVANTIS_PLATFORM_CORE_GDI_H
#define ORVANTIS_PLATFORM_CORE_GDI_H

#include "platform/core/raster.h"
#include "platform/core/state.h"

namespace orvantis::platform::core {

// The pixels a context draws on: its bitmap, or its window's client area
// (nothing for a window that is gone or minimised).
Surface surface_of(const Dc& dc);

// A context of the window's client area, with the stock pen and brush.
HDC create_window_dc(HWND hwnd);

// Frees a context and lets go of what it had selected.
bool free_dc(HDC hdc);

// Has the front end show the window's pixels if they changed.
void present_if_dirty(HWND hwnd);

}  // namespace orvantis::platform::core

#endif
