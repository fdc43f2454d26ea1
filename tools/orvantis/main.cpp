// The desktop program: the application's WinMain on the Qt front end.
// The command line is the application's own; it is read before Qt starts,
// so that --help and --version need no display.
#include "platform/frontend.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_frontend.h"
#include "src/main.h"

int main(int argc, char** argv) {
    const int code = ReadCommandLine(argc, argv);
    if (code != COMMAND_LINE_RUN) return code;

    // Qt sees the program's name only: every argument has been read, and
    // a file named like one of Qt's options stays a file.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    orvantis::qt::Application application(qt_argc, qt_argv, "orvantis");
    orvantis::qt::QtFrontend frontend;
    orvantis::platform::install_frontend(&frontend);
    struct Uninstall {
        ~Uninstall() { orvantis::platform::install_frontend(nullptr); }
    } uninstall;

    static char instance;
    char command_line[] = "";
    return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, command_line, SW_SHOWDEFAULT);
}
