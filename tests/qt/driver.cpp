#include "driver.h"

#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 step_limit_ms = 10000;

// The program may be stuck in a wait of its own: nothing but ending the
// process gets out of it.
[[noreturn]] void give_up(std::size_t step, const QString& what, const char* why) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAIL: step %zu (%s) %s\n", step, qPrintable(what), why);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

Driver::Driver() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

Driver& Driver::when(const QString& what, Check ready, Act act) {
    steps_.push_back({what, std::move(ready), std::move(act)});
    return *this;
}

Driver& Driver::then(const QString& what, Act act) {
    return when(what, [] { return true; }, std::move(act));
}

void Driver::start() {
    waiting_.start();
    timer_.start();
}

void Driver::look() {
    if (acting_) return;
    if (finished()) {
        // Still asked: the program has not ended after the last step.
        if (waiting_.elapsed() > step_limit_ms) give_up(next_, steps_.back().what, "did not end the program");
        return;
    }
    const Step& step = steps_[next_];
    if (!step.ready()) {
        if (waiting_.elapsed() > step_limit_ms) give_up(next_ + 1, step.what, "was not ready within 10 s");
        return;
    }
    ++next_;
    waiting_.restart();
    acting_ = true;
    step.act();
    acting_ = false;
    if (QTest::currentTestFailed()) give_up(next_, step.what, "failed");
}
