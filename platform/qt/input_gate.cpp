/*
 * Runs a call at once while an Open exists, and otherwise queues it for the next Open.
 */
#include "platform/qt/input_gate.h"

namespace orvantis::qt {

void InputGate::call(std::function<void()> call) {
    if (open_ > 0) {
        call();
    } else {
        kept_.push_back(std::move(call));
    }
}

void InputGate::run_kept() {
    while (!kept_.empty()) {
        std::function<void()> next = std::move(kept_.front());
        // Removed before it runs, so a call that opens the gate again does not run itself twice.
        kept_.pop_front();
        next();
    }
}

InputGate::Open::Open(InputGate& gate) : gate_(gate) {
    ++gate_.open_;
    gate_.run_kept();
}

InputGate::Open::~Open() { --gate_.open_; }

}  // namespace orvantis::qt
