// The calls into the layer that Qt's event handlers make. The layer may be
// called only while the front end delivers events (process_events); a
// handler that Qt runs at another time, for instance a Show or state event
// sent while the layer shows a window, has its call kept until then.
#ifndef ORVANTIS_PLATFORM_QT_INPUT_GATE_H
#define ORVANTIS_PLATFORM_QT_INPUT_GATE_H

#include <deque>
#include <functional>

namespace orvantis::qt {

class InputGate {
public:
    // Runs `call` now when the gate is open, else keeps it.
    void call(std::function<void()> call);

    // Opens the gate for its lifetime and runs the kept calls, in order.
    class Open {
    public:
        explicit Open(InputGate& gate);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        InputGate& gate_;
    };

    bool has_kept() const { return !kept_.empty(); }
    bool is_open() const { return open_ > 0; }

private:
    void run_kept();

    int open_ = 0;
    std::deque<std::function<void()>> kept_;
};

}  // namespace orvantis::qt

#endif
