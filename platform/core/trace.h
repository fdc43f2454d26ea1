// Watching what is drawn: every line on a memory surface and every copy
// from one to a window, for logs and tests. Nothing is recorded unless an
// observer is installed.
#ifndef ORVANTIS_PLATFORM_CORE_TRACE_H
#define ORVANTIS_PLATFORM_CORE_TRACE_H

#include "platform/core/mapping.h"
#include "platform/win32.h"

namespace orvantis::platform {

struct LineRecord {
    int style;  // PS_SOLID or PS_DOT
    int width;  // the pen's width as created
    COLORREF colour;
    POINT from, to;  // logical
    core::DevicePoint device_from, device_to;  // before clipping
};

class GdiObserver {
public:
    virtual ~GdiObserver() = default;
    virtual void line_drawn(const LineRecord& line) = 0;
    virtual void copied_to_window(HWND hwnd) = 0;
};

// Installs `observer` (not owned); nullptr stops the observation.
void observe_gdi(GdiObserver* observer);

}  // namespace orvantis::platform

#endif
