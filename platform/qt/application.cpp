#include "platform/qt/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvantis::qt {

namespace {

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool platform_named(int argc, char** argv) {
    if (environment("QT_QPA_PLATFORM") != nullptr) return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    }
    return false;
}

// What would have been opened, for the message.
std::string display_named() {
    if (const char* platform = environment("QT_QPA_PLATFORM")) return std::string("the Qt platform \"") + platform + "\"";
    if (const char* display = environment("DISPLAY")) return std::string("display \"") + display + "\"";
    if (const char* display = environment("WAYLAND_DISPLAY")) return std::string("display \"") + display + "\"";
    return "a display";
}

[[noreturn]] void fail(const std::string& program, const std::string& reason) {
    std::fprintf(stderr, "%s\n", no_display_message(program, reason).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt's messages while it connects to the display: kept, and given to the
// previous handler once the connection stands; a fatal one means there is
// no display. The handler is a plain function, so these live here.
struct Message {
    QtMsgType type;
    QString text;
};
std::vector<Message>* held_messages = nullptr;
const std::string* failing_program = nullptr;

void hold_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) fail(*failing_program, "cannot open " + display_named());
    held_messages->push_back({type, text});
}

}  // namespace

std::string no_display_message(const std::string& program, const std::string& reason) {
    return program + ": " + reason +
           "; without a display, use orvantis-compile to compile a line list or orvantis-headless to run a scenario";
}

Application::Application(int& argc, char** argv, std::string program) {
    if (!platform_named(argc, argv) && environment("DISPLAY") == nullptr && environment("WAYLAND_DISPLAY") == nullptr) {
        fail(program, "no display (DISPLAY is not set)");
    }
    std::vector<Message> messages;
    held_messages = &messages;
    failing_program = &program;
    const QtMessageHandler previous = qInstallMessageHandler(hold_message);
    app_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    held_messages = nullptr;
    failing_program = nullptr;
    for (const Message& m : messages) {
        const QMessageLogContext context;
        if (previous != nullptr) {
            previous(m.type, context, m.text);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        }
    }
    // Windows come and go as the program says; closing the last one
    // does not end anything.
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application() = default;

}  // namespace orvantis::qt
