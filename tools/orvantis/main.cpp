// The desktop program: the application's WinMain on the Qt front end.
#include "platform/frontend.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_frontend.h"

int main(int argc, char** argv) {
    orvantis::qt::Application application(argc, argv, "orvantis");
    orvantis::qt::QtFrontend frontend;
    orvantis::platform::install_frontend(&frontend);
    struct Uninstall {
        ~Uninstall() { orvantis::platform::install_frontend(nullptr); }
    } uninstall;

    static char instance;
    char command_line[] = "";
    return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, command_line, SW_SHOWDEFAULT);
}
