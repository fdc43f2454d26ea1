// A top-level window of the layer: caption, menu bar and the client view,
// at the outer size the program asked for.
#ifndef ORVANTIS_PLATFORM_QT_MAIN_WINDOW_H
#define ORVANTIS_PLATFORM_QT_MAIN_WINDOW_H

#include <QMainWindow>
#include <QMargins>
#include <map>

#include "platform/frontend.h"
#include "platform/qt/client_view.h"
#include "platform/qt/input_gate.h"

class QAction;

namespace orvantis::qt {

class MainWindow final : public QMainWindow {
public:
    MainWindow(HWND hwnd, const platform::WindowSpec& request, InputGate& gate);

    HWND hwnd() const { return hwnd_; }
    ClientView& view() { return *view_; }
    // The size of the client area, laid out for the frame known so far;
    // the layer is told it as the size at creation.
    platform::ClientSize client_size();
    void set_menu_item(UINT command, bool grayed);
    // The menu item of `command`; null when there is none.
    QAction* menu_item(UINT command) const;

    // Keeps the outer size once the window system reports its frame, and
    // tells the layer when the client area changed size. Called while the
    // front end delivers events.
    void follow_geometry();
    // The layer destroyed the window: the next close goes through.
    void let_close() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build_menu_bar(const std::vector<platform::Popup>& popups);
    void fit_outer_size();

    HWND hwnd_;
    InputGate& gate_;
    QSize outer_;
    bool resizable_;
    QMargins frame_;
    QSize reported_;  // the client size the layer was last told
    ClientView* view_;
    std::map<UINT, QAction*> items_;
    bool closing_ = false;
};

}  // namespace orvantis::qt

#endif
