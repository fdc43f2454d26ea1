// Finding and working the front end's widgets as a user would.
#ifndef ORVANTIS_TESTS_QT_WIDGETS_H
#define ORVANTIS_TESTS_QT_WIDGETS_H

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <map>

#include "platform/win32.h"

// The open message box or file dialog once it has the focus; null when
// none is open.
QMessageBox* open_message_box();
QFileDialog* open_file_dialog();
bool nothing_modal();

// The file-name field of a file dialog.
QString file_name_field(QFileDialog* dialog);
// Puts `path` into the file-name field and clicks Open or Save (presses
// Return where the button is disabled).
void type_and_accept(QFileDialog* dialog, const QString& path);
void click_ok(QMessageBox* box);

// The menu items of the menu bar by their text ("&Load line list"), and
// each command's item.
std::map<QString, QAction*> menu_items(QMainWindow* window);
QAction* menu_item(QMainWindow* window, UINT command);
// Chooses an item with the mouse: its menu on the bar, then the item.
void click_menu_item(QMainWindow* window, UINT command);
// Chooses an item by keyboard: Alt and the menu's mnemonic, then the
// item's.
void type_menu_item(QMainWindow* window, char menu, char item);

// The client area; whether it shows any pixel that is not white.
QWidget* client_view(QMainWindow* window);
bool shows_drawing(QMainWindow* window);

// The menu of the program's resource: command, text, grayed at start.
struct ResourceItem {
    UINT command;
    const char* text;
    bool grayed;
};
extern const ResourceItem resource_menu[7];

#endif
