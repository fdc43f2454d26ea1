/*
 * Builds one desktop window for a layer handle and keeps both sides in step: size, title and menu
 * states go from the layer into Qt widgets, while menu picks, close requests, minimizing and
 * restoring go back as calls through the shared InputGate. The constructor adds the menu bar and
 * creates the native window before it fits the size and the client size is read, because bar and
 * frame both take room from the client area. Frames that become known later are caught by
 * follow_geometry(), which has to be called repeatedly.
 */
#include "platform/qt/main_window.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>

#include "platform/qt/caption.h"

namespace orvantis::qt {

namespace {

// Window styles that platform/win32.h has no name for.
constexpr DWORD ws_maximizebox = 0x00010000L;
constexpr DWORD ws_thickframe = 0x00040000L;

Qt::WindowFlags flags_of(DWORD style) {
    // CustomizeWindowHint drops Qt's default decorations, so a button needs its style bit:
    // 0x000A0000 gives system menu, close and minimize, but no maximize.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & ws_maximizebox) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

MainWindow::MainWindow(HWND hwnd, const platform::WindowSpec& request, InputGate& gate)
    : QMainWindow(nullptr, flags_of(request.style)),
      hwnd_(hwnd),
      gate_(gate),
      outer_(request.outer_width, request.outer_height),
      resizable_((request.style & ws_thickframe) != 0),
      view_(new ClientView(hwnd, gate, this)) {
    setCentralWidget(view_);
    setFocusProxy(view_);
    build_menu_bar(request.menu_bar);
    // The platform window exists from now on, so a window system that
    // knows its frame before the window is shown tells it already.
    create();
    set_caption(*this, QString::fromLocal8Bit(request.title));
    if (windowHandle() != nullptr) frame_ = windowHandle()->frameMargins();
    fit_outer_size();
}

void MainWindow::build_menu_bar(const std::vector<platform::Popup>& popups) {
    if (popups.empty()) return;
    QMenuBar* bar = menuBar();
    // Inside the window, whatever the desktop offers: the client area is
    // what the bar leaves.
    bar->setNativeMenuBar(false);
    for (const platform::Popup& popup : popups) {
        QMenu* menu = bar->addMenu(QString::fromLocal8Bit(popup.text));
        for (const platform::MenuItem& item : popup.items) {
            QAction* action = menu->addAction(QString::fromLocal8Bit(item.text));
            action->setEnabled(!item.grayed);
            items_[item.command] = action;
            connect(action, &QAction::triggered, this, [this, command = item.command] {
                // Handle and command are copied, so a call that the gate keeps does not need this
                // window to live on.
                gate_.call([hwnd = hwnd_, command] { platform::choose_menu_item(hwnd, command); });
            });
        }
    }
}

void MainWindow::fit_outer_size() {
    // A Qt widget's size leaves out the frame but includes the menu bar. An outer width of 640
    // with margins of 8 on both sides gives 624; a frame larger than the window gives 0.
    const QSize inner(std::max(0, outer_.width() - frame_.left() - frame_.right()),
                      std::max(0, outer_.height() - frame_.top() - frame_.bottom()));
    if (resizable_) {
        resize(inner);
    } else {
        setFixedSize(inner);
    }
}

platform::ClientSize MainWindow::client_size() {
    // Activating the layout sizes the view without waiting for the window to be shown. Recording
    // the result keeps follow_geometry() from reporting the same size again.
    if (layout() != nullptr) layout()->activate();
    reported_ = view_->size();
    return {reported_.width(), reported_.height()};
}

void MainWindow::set_menu_item(UINT command, bool grayed) {
    if (QAction* action = menu_item(command)) action->setEnabled(!grayed);
}

QAction* MainWindow::menu_item(UINT command) const {
    const auto it = items_.find(command);
    return it != items_.end() ? it->second : nullptr;
}

void MainWindow::follow_geometry() {
    // While the window is hidden or minimized, the last reported size stands.
    if (!isVisible() || isMinimized()) return;
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    if (frame != frame_) {
        frame_ = frame;
        fit_outer_size();
    }
    const QSize client = view_->size();
    if (client != reported_) {
        reported_ = client;
        platform::resize_client(hwnd_, client.width(), client.height());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The program decides: the close box only asks it to close.
    event->ignore();
    gate_.call([hwnd = hwnd_] { platform::click_close_box(hwnd); });
}

void MainWindow::changeEvent(QEvent* event) {
    // Maximizing raises this event too and counts as not minimized, so it ends in
    // restore_window().
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        gate_.call([hwnd = hwnd_, minimized] {
            if (minimized) {
                platform::minimize_window(hwnd);
            } else {
                platform::restore_window(hwnd);
            }
        });
    }
    QMainWindow::changeEvent(event);
}

}  // namespace orvantis::qt
