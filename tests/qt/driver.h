// Drives a program from inside its own loops: a list of steps, each
// waiting for its condition and then acting, looked at whenever Qt
// processes events (which the program's waits make it do). A step that
// fails or does not become ready within ten seconds, or a program still
// running ten seconds after the last step, ends the test process with a
// message naming the step.
#ifndef ORVANTIS_TESTS_QT_DRIVER_H
#define ORVANTIS_TESTS_QT_DRIVER_H

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class Driver {
public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;

    Driver();
    // Waits until `ready`, then runs `act`.
    Driver& when(const QString& what, Check ready, Act act);
    // Runs `act` at the next look.
    Driver& then(const QString& what, Act act);
    void start();
    bool finished() const { return next_ == steps_.size(); }

private:
    void look();

    struct Step {
        QString what;
        Check ready;
        Act act;
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool acting_ = false;  // an act that processes events must not start the next
    QTimer timer_;
    QElapsedTimer waiting_;
};

#endif
