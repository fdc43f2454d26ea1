#include "tools/orvantis-compile/progress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "src/model.h"

namespace orvantis::compile {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietTime = std::chrono::milliseconds(500);
// Tests set this to see the display on a compile of any length.
const char kQuietTimeVariable[] = "ORVANTIS_PROGRESS_AFTER_MS";
constexpr auto kUpdateTime = std::chrono::milliseconds(100);

// The hook is a plain function, so its state lives here.
struct State {
    Clock::duration quiet = kQuietTime;
    Clock::time_point start;
    Clock::time_point last;
    int shown = 0;  // characters of the line on the terminal
    int calls = 0;
};
State g_state;

void Show(int placed, int records)
{
    // The clock is read every few nodes only: a node can take less time
    // than reading it.
    if (++g_state.calls % 16 != 0)
        return;
    const auto now = Clock::now();
    if (now - g_state.start < g_state.quiet || now - g_state.last < kUpdateTime)
        return;
    g_state.last = now;
    g_state.shown = std::fprintf(stderr, "\r%d of %d segments placed", placed, records);
    std::fflush(stderr);
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool wanted)
{
    if (!wanted || !isatty(fileno(stderr)))
        return;
    g_state = State{};
    if (const char* quiet = std::getenv(kQuietTimeVariable))
        g_state.quiet = std::chrono::milliseconds(std::atol(quiet));
    g_state.start = Clock::now();
    pCompileProgress = Show;
}

ProgressDisplay::~ProgressDisplay()
{
    pCompileProgress = nullptr;
    // Spaces over the line, so that no terminal escape is needed.
    if (g_state.shown > 0)
        std::fprintf(stderr, "\r%*s\r", g_state.shown, "");
    g_state.shown = 0;
}

}  // namespace orvantis::compile
