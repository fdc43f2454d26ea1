// The Qt 6 front end: the layer's windows as real desktop windows, its
// message boxes and file dialogs as Qt's, and the user's actions turned
// into the layer's input calls. Qt only serves the layer: its events are
// processed when the layer asks (process_events), never by an exec() loop.
// Make the Application (application.h) first and install this front end
// before WinMain.
#ifndef ORVANTIS_PLATFORM_QT_QT_FRONTEND_H
#define ORVANTIS_PLATFORM_QT_QT_FRONTEND_H

#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "platform/frontend.h"
#include "platform/qt/input_gate.h"
#include "platform/qt/main_window.h"

class QDialog;

namespace orvantis::qt {

class QtFrontend : public platform::Frontend {
public:
    QtFrontend();
    ~QtFrontend() override;
    QtFrontend(const QtFrontend&) = delete;
    QtFrontend& operator=(const QtFrontend&) = delete;

    std::optional<platform::ClientSize> create_window(HWND hwnd, const platform::WindowSpec& request) override;
    void show_window(HWND hwnd) override;
    void destroy_window(HWND hwnd) override;
    void set_title(HWND hwnd, const std::string& title) override;
    void set_menu_item(HWND hwnd, UINT command, bool grayed) override;
    void present(HWND hwnd, platform::PixelView pixels) override;
    void process_events(platform::Events how) override;
    void open_message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void open_file_dialog(HWND owner, const platform::FileDialogSpec& request) override;

    // The widget of a window that exists; null for any other handle.
    MainWindow* window(HWND hwnd) const;

private:
    void open_modal(QDialog* dialog, bool owned);
    // Forgets an answered box or dialog; it is deleted once Qt is done
    // with it.
    void finished(QDialog* dialog);
    // Deletes destroyed windows and answered dialogs, outside Qt's handlers.
    void bury();

    InputGate gate_;
    std::map<HWND, std::unique_ptr<MainWindow>> windows_;
    std::vector<std::unique_ptr<MainWindow>> destroyed_;
    std::vector<QPointer<QDialog>> answered_;
    std::vector<QPointer<QDialog>> unowned_;  // boxes without an owner window
    QTimer brief_;
    int depth_ = 0;
};

}  // namespace orvantis::qt

#endif
