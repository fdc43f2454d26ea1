/*
 * Writes each drawing report as one line of text to a stream it does not own.
 */
#include "platform/headless/gdi_log.h"

namespace orvantis::headless {

// Any style but PS_DOT is logged as solid. A red line of width 1 begins "solid 1 ff0000", followed
// by both ends as drawn, then both in device coordinates.
void GdiLog::line_drawn(const platform::LineRecord& l) {
    std::fprintf(out_, "%s %d %02x%02x%02x %d %d %d %d %lld %lld %lld %lld\n", l.style == PS_DOT ? "dot" : "solid",
                 l.width, GetRValue(l.colour), GetGValue(l.colour), GetBValue(l.colour), static_cast<int>(l.from.x),
                 static_cast<int>(l.from.y), static_cast<int>(l.to.x), static_cast<int>(l.to.y),
                 static_cast<long long>(l.device_from.x), static_cast<long long>(l.device_from.y),
                 static_cast<long long>(l.device_to.x), static_cast<long long>(l.device_to.y));
}

void GdiLog::copied_to_window(HWND) { std::fputs("blt\n", out_); }

}  // namespace orvantis::headless
