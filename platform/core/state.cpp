/*
 * Holds the one State behind a function-local static, built on first use with the null front end
 * and the stock pen, brush and 1 by 1 bitmap already in its tables. reset() swaps in a new one, so
 * pointers and references taken from state() before it dangle.
 */
#include "platform/core/state.h"

#include <memory>

#include "platform/core/null_frontend.h"

namespace orvantis::platform::core {

namespace {

std::unique_ptr<State> fresh_state() {
    auto s = std::make_unique<State>();
    s->frontend = &null_frontend();
    s->black_pen = s->pens.add(Pen{PS_SOLID, 0, RGB(0, 0, 0), true}).first;
    s->white_brush = s->brushes.add(Brush{RGB(255, 255, 255), true}).first;
    s->default_bitmap = s->bitmaps.add(Bitmap{1, 1, {0xffffff}, true}).first;
    return s;
}

std::unique_ptr<State>& current() {
    static std::unique_ptr<State> s = fresh_state();
    return s;
}

}  // namespace

State& state() { return *current(); }

void reset() { current() = fresh_state(); }

Frontend& frontend() { return *state().frontend; }

}  // namespace orvantis::platform::core

void orvantis::platform::install_frontend(Frontend* frontend) {
    core::state().frontend = frontend != nullptr ? frontend : &core::null_frontend();
}
