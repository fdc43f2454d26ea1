// The --gdi-log of the headless runner: one line for every line drawn on a
// memory surface, "blt" for every copy from one to the window.
#ifndef ORVANTIS_PLATFORM_HEADLESS_GDI_LOG_H
#define ORVANTIS_PLATFORM_HEADLESS_GDI_LOG_H

#include <cstdio>

#include "platform/core/trace.h"

namespace orvantis::headless {

class GdiLog final : public platform::GdiObserver {
public:
    explicit GdiLog(std::FILE* out) : out_(out) {}

    // STYLE WIDTH RRGGBB X0 Y0 X1 Y1 PX0 PY0 PX1 PY1
    void line_drawn(const platform::LineRecord& line) override;
    void copied_to_window(HWND hwnd) override;

private:
    std::FILE* out_;
};

}  // namespace orvantis::headless

#endif
