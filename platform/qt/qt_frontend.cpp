/*
 * Keeps a widget for each layer window, opens dialogs without blocking, and runs Qt's events in
 * slices when process_events() is called. Such calls can nest inside a Qt handler, so windows and
 * dialogs are not deleted on the spot: destroyed and answered ones wait in lists until the
 * outermost call, tracked by depth_, is done with Qt's events. The user's answers reach the layer
 * through gate_, which process_events() opens while Qt runs.
 */
#include "platform/qt/qt_frontend.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "platform/qt/caption.h"
#include "platform/qt/file_dialog.h"

namespace orvantis::qt {

using namespace platform;

namespace {

// How long a polling program may sleep when nothing happens: long enough
// to leave the processor idle, short enough that nobody notices.
constexpr int brief_wait_ms = 1;

}  // namespace

QtFrontend::QtFrontend() {
    brief_.setSingleShot(true);
    brief_.setTimerType(Qt::PreciseTimer);
}

QtFrontend::~QtFrontend() {
    bury();
    windows_.clear();
    destroyed_.clear();
    // Owned dialogs went with their parent windows; these have no parent to delete them. A
    // QPointer whose dialog is already gone gives null, which delete ignores.
    for (QPointer<QDialog>& box : unowned_) delete box.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::optional<ClientSize> QtFrontend::create_window(HWND hwnd, const WindowSpec& request) {
    auto window = std::make_unique<MainWindow>(hwnd, request, gate_);
    // The size is read before the move, which leaves window null.
    const ClientSize client = window->client_size();
    windows_[hwnd] = std::move(window);
    return client;
}

void QtFrontend::show_window(HWND hwnd) {
    if (MainWindow* w = window(hwnd)) {
        w->show();
        w->raise();
        w->activateWindow();
        w->view().setFocus();
    }
}

void QtFrontend::destroy_window(HWND hwnd) {
    const auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    // Without this, closeEvent() would refuse the close and ask the program again.
    it->second->let_close();
    it->second->close();
    destroyed_.push_back(std::move(it->second));
    windows_.erase(it);
}

void QtFrontend::set_title(HWND hwnd, const std::string& title) {
    if (MainWindow* w = window(hwnd)) set_caption(*w, QString::fromLocal8Bit(title));
}

void QtFrontend::set_menu_item(HWND hwnd, UINT command, bool grayed) {
    if (MainWindow* w = window(hwnd)) w->set_menu_item(command, grayed);
}

void QtFrontend::present(HWND hwnd, PixelView pixels) {
    if (MainWindow* w = window(hwnd)) w->view().show_pixels(pixels);
}

void QtFrontend::process_events(Events how) {
    ++depth_;
    {
        // Calls that the gate kept are the events that came: no waiting.
        const bool wait = how != Events::Pending && !gate_.has_kept();
        InputGate::Open open(gate_);
        // Nothing is connected to the timer: its expiry is itself an event that ends the wait. The
        // other waiting mode sleeps until something else happens.
        if (how == Events::Brief && wait) brief_.start(brief_wait_ms);
        QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        brief_.stop();
        // No exec() loop runs that would carry out deleteLater(), so it is done here. Nested calls
        // skip it, as an outer handler may still be using such an object.
        if (depth_ == 1) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto& [hwnd, w] : windows_) w->follow_geometry();
    }
    if (depth_ == 1) bury();
    --depth_;
}

MainWindow* QtFrontend::window(HWND hwnd) const {
    const auto it = windows_.find(hwnd);
    return it != windows_.end() ? it->second.get() : nullptr;
}

void QtFrontend::open_message_box(HWND owner, const std::string& text, const std::string& caption, UINT) {
    MainWindow* parent = window(owner);
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), QString::fromLocal8Bit(text), QMessageBox::Ok, parent);
    set_caption(*box, QString::fromLocal8Bit(caption));
    // OK is the only button, so closing the box in another way, with Escape say, also answers
    // IDOK.
    QObject::connect(box, &QDialog::finished, box, [this, box] {
        finished(box);
        gate_.call([] { answer_message_box(IDOK); });
    });
    open_modal(box, parent != nullptr);
}

void QtFrontend::open_file_dialog(HWND owner, const FileDialogSpec& request) {
    MainWindow* parent = window(owner);
    auto* dialog = new FileDialog(parent, request);
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog](int result) {
        finished(dialog);
        if (result == QDialog::Accepted) {
            // The path is copied now, since the dialog may be gone when the gate runs the call.
            gate_.call([path = dialog->chosen_path()] { answer_file_dialog(path); });
        } else {
            gate_.call([] { cancel_file_dialog(); });
        }
    });
    open_modal(dialog, parent != nullptr);
}

void QtFrontend::open_modal(QDialog* dialog, bool owned) {
    if (!owned) unowned_.emplace_back(dialog);
    // Shown, not executed: the layer runs the modal loop.
    dialog->setWindowModality(owned ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->show();
    set_caption(*dialog, dialog->windowTitle());
}

void QtFrontend::finished(QDialog* dialog) {
    // This runs inside the dialog's own signal, so the dialog is only queued: deleting it here
    // would destroy the sender in mid-call. For an owned dialog the erase below finds nothing.
    answered_.emplace_back(dialog);
    unowned_.erase(std::remove(unowned_.begin(), unowned_.end(), dialog), unowned_.end());
}

void QtFrontend::bury() {
    for (QPointer<QDialog>& dialog : answered_) delete dialog.data();
    answered_.clear();
    destroyed_.clear();
}

}  // namespace orvantis::qt
