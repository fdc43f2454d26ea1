// The message queue: posted messages in order, sent ones at once, WM_QUIT
// when the queue is empty, WM_PAINT synthesised for an invalid window
// after that.
#include <algorithm>
#include <chrono>

#include "platform/core/messages.h"
#include "platform/core/state.h"

namespace orvantis::platform::core {

namespace {

DWORD now_ms() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the time wraps to 0 about every 49.7 days.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Filter {
    HWND hwnd;
    UINT min, max;

    bool accepts(HWND target, UINT message) const {
        // A filter for one window also refuses messages posted to no window, as their target is
        // null.
        if (hwnd != nullptr && target != hwnd) return false;
        return (min == 0 && max == 0) || (message >= min && message <= max);
    }
};

// Examines the queue as GetMessageA and PeekMessageA do.
bool take(MSG* out, Filter filter, bool remove) {
    State& s = state();
    // Marks all arrivals as seen, even messages the filter refuses, so a later WaitMessage waits
    // for something newer. With arrivals at 5 this stores 5, and the next post makes it 6 and ends
    // the wait.
    s.arrivals_seen = s.arrivals;
    auto it = std::find_if(s.queue.begin(), s.queue.end(),
                           [&](const MSG& m) { return filter.accepts(m.hwnd, m.message); });
    if (it != s.queue.end()) {
        *out = *it;
        if (remove) s.queue.erase(it);
        return true;
    }
    // The filter's own window is passed as the target, so only the message range can hold WM_QUIT
    // back. Queued messages that the filter refuses do not delay it.
    if (s.quit && filter.accepts(filter.hwnd, WM_QUIT)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, now_ms(), {0, 0}};
        if (remove) s.quit = false;
        return true;
    }
    bool found = false;
    s.windows.for_each([&](void* handle, Window& w) {
        const HWND hwnd = static_cast<HWND>(handle);
        // The walk visits the remaining windows too; found keeps the first match from being
        // overwritten.
        if (found || !w.invalid || !filter.accepts(hwnd, WM_PAINT)) return;
        *out = MSG{hwnd, WM_PAINT, 0, 0, now_ms(), {0, 0}};
        found = true;  // it stays until BeginPaint validates the window
    });
    return found;
}

}  // namespace

void note_arrival() { ++state().arrivals; }

}  // namespace orvantis::platform::core

void orvantis::platform::note_input() { core::note_arrival(); }

namespace orvantis::platform::core {

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool at_front) {
    const MSG m{hwnd, message, wParam, lParam, now_ms(), {0, 0}};
    auto& queue = state().queue;
    if (at_front) {
        queue.push_front(m);
    } else {
        queue.push_back(m);
    }
    note_arrival();
}

LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = find_window(hwnd);
    if (w == nullptr) return 0;
    // The procedure may destroy its own window, so w must not be used after this call.
    return w->proc(hwnd, message, wParam, lParam);
}

bool deliver_paint() {
    HWND target = nullptr;
    state().windows.for_each([&](void* handle, Window& w) {
        if (target == nullptr && w.invalid) target = static_cast<HWND>(handle);
    });
    if (target == nullptr) return false;
    // Sent after the walk has finished, because the window procedure may create or destroy windows
    // and so change the table being walked.
    send(target, WM_PAINT, 0, 0);
    return true;
}

}  // namespace orvantis::platform::core

using namespace orvantis::platform;
using namespace orvantis::platform::core;

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != nullptr && find_window(hWnd) == nullptr) return FALSE;
    post(hWnd, Msg, wParam, lParam);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return send(hWnd, Msg, wParam, lParam); }

void WINAPI PostQuitMessage(int nExitCode) {
    // A flag, not a queue entry: two calls before the quit is taken give one WM_QUIT with the
    // later exit code.
    state().quit = true;
    state().quit_code = nExitCode;
    note_arrival();
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (lpMsg == nullptr) return -1;
    const Filter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
    for (;;) {
        frontend().process_events(Events::Pending);
        // WM_QUIT is stored in lpMsg like any other message, but the result is 0, which ends the
        // usual message loop.
        if (take(lpMsg, filter, true)) return lpMsg->message != WM_QUIT;
        frontend().process_events(Events::Block);
    }
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (lpMsg == nullptr) return FALSE;
    const Filter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    frontend().process_events(Events::Pending);
    if (take(lpMsg, filter, remove)) return TRUE;
    // Nothing matched, so the front end gets a Brief turn before the second and last look.
    frontend().process_events(Events::Brief);
    return take(lpMsg, filter, remove);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->message != WM_KEYDOWN) return FALSE;
    // The key's character travels in the scan-code bits (see press_key).
    const auto character = static_cast<unsigned char>((lpMsg->lParam >> 16) & 0xff);
    if (character == 0) return FALSE;
    // At the front, so if another key press is already queued, this key's WM_CHAR is still
    // retrieved before it.
    post(lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam, true);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
    return send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI WaitMessage(void) {
    for (;;) {
        frontend().process_events(Events::Pending);
        State& s = state();
        // Compares counts instead of testing the queue: a message that was peeked at and left
        // there does not end the wait.
        if (s.arrivals != s.arrivals_seen) return TRUE;
        bool paint_due = false;
        s.windows.for_each([&](void*, Window& w) { paint_due = paint_due || w.invalid; });
        // Something is still retrievable although nothing new has arrived; the front end is told
        // so with Stalled instead of Block.
        const bool stalled = !s.queue.empty() || s.quit || paint_due;
        frontend().process_events(stalled ? Events::Stalled : Events::Block);
    }
}
