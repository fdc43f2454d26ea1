// The Qt application of a desktop program, made before the front end and
// kept until after it. Where there is no display to open windows on, it
// says so in one line on stderr and ends the process with status 1 before
// Qt would abort, naming the programs that need no display.
#ifndef ORVANTIS_PLATFORM_QT_APPLICATION_H
#define ORVANTIS_PLATFORM_QT_APPLICATION_H

#include <memory>
#include <string>

class QApplication;

namespace orvantis::qt {

class Application {
public:
    // `program` names the program in the message.
    Application(int& argc, char** argv, std::string program);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    std::unique_ptr<QApplication> app_;
};

// The line said when no display can be opened; `reason` says which.
std::string no_display_message(const std::string& program, const std::string& reason);

}  // namespace orvantis::qt

#endif
