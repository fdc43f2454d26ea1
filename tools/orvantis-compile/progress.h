// Progress of a long compile on a terminal: the nodes placed of the
// records in use, on one line of stderr updated in place and cleared at
// the end. Shown only when stderr is a terminal and the compile has run
// for half a second.
#pragma once

namespace orvantis::compile {

// Hooks the display into the compile for as long as it lives.
class ProgressDisplay {
public:
    explicit ProgressDisplay(bool wanted);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
};

}  // namespace orvantis::compile
