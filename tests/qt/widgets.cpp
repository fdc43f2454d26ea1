#include "widgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

const ResourceItem resource_menu[7] = {
    {2, "&Load line list", false},   {3, "&Save BSP tree", true},        {1, "E&xit", false},
    {4, "&Compile", false},          {5, "&Visible Compile", false},     {6, "&Single-Step Compile", false},
    {7, "&Terminate Compile", true},
};

namespace {

// The modal widget once it has the focus: what a user can type into.
template <typename Widget>
Widget* active_modal() {
    auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
    return widget != nullptr && widget->isActiveWindow() ? widget : nullptr;
}

}  // namespace

QMessageBox* open_message_box() { return active_modal<QMessageBox>(); }

QFileDialog* open_file_dialog() { return active_modal<QFileDialog>(); }

bool nothing_modal() { return QApplication::activeModalWidget() == nullptr; }

QString file_name_field(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit")->text(); }

void type_and_accept(QFileDialog* dialog, const QString& path) {
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    // In one edit, as pasted: typed key by key, the dialog's completion
    // follows the focus, which Qt's offscreen platform hands to its popups.
    field->setFocus();
    field->setText(path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                         : QDialogButtonBox::Open);
    if (accept->isEnabled()) {
        QTest::mouseClick(accept, Qt::LeftButton);
    } else {
        QTest::keyClick(field, Qt::Key_Return);  // what a user can still try
    }
}

void click_ok(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); }

std::map<QString, QAction*> menu_items(QMainWindow* window) {
    std::map<QString, QAction*> items;
    for (QAction* popup : window->menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) items[item->text()] = item;
    }
    return items;
}

QAction* menu_item(QMainWindow* window, UINT command) {
    for (const ResourceItem& r : resource_menu) {
        if (r.command == command) return menu_items(window)[QString::fromLatin1(r.text)];
    }
    return nullptr;
}

void click_menu_item(QMainWindow* window, UINT command) {
    QAction* item = menu_item(window, command);
    QMenuBar* bar = window->menuBar();
    for (QAction* popup : bar->actions()) {
        if (!popup->menu()->actions().contains(item)) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(popup).center());
        QMenu* menu = popup->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // A grayed item leaves its menu open; a user would close it.
        if (menu->isVisible()) menu->close();
        return;
    }
}

void type_menu_item(QMainWindow* window, char menu, char item) {
    // Mnemonics reach the active window only. Qt's offscreen platform
    // leaves a closed popup active, where a window system hands the
    // activation back, and takes its window for active meanwhile.
    window->windowHandle()->requestActivate();
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) return;
    QTest::keyClick(window, menu, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) return;
    QTest::keyClick(popup, item);
    if (QApplication::activePopupWidget() == popup) popup->close();
}

QWidget* client_view(QMainWindow* window) { return window->centralWidget(); }

bool shows_drawing(QMainWindow* window) {
    const QImage image = client_view(window)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0xffffff) != 0xffffff) return true;
        }
    }
    return false;
}
