// What a front end supplies to the platform layer, and what it calls in
// the layer when something happens on its screen.
//
// The layer (platform/core) owns every piece of window-system state that the
// application can see: windows, the message queue, menus and their states,
// titles, the window's client pixels, and the modal loops of message boxes
// and file dialogs. A front end only makes that state visible and turns the
// user's actions into the calls at the end of this file. Everything runs on
// the application's one thread; the layer calls the front end only from
// inside the services the application calls, and the front end calls the
// layer only from inside Frontend::process_events (or before WinMain).
//
// With no front end installed a null one is used: it creates windows with
// a client area of 342 by 296 that nobody sees, answers every message box
// with IDOK at once and cancels every file dialog. That is enough for code
// that only draws into memory device contexts. It cannot produce input: a
// program that waits for input under it is stopped with a message on stderr.
#ifndef ORVANTIS_PLATFORM_FRONTEND_H
#define ORVANTIS_PLATFORM_FRONTEND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace orvantis::platform {

// One item of a pop-up menu. `text` keeps the '&' before its mnemonic, as
// written in the menu resource ("E&xit"); "&&" stands for a literal '&'.
struct MenuItem {
    UINT command;  // the WM_COMMAND wParam that choosing it posts
    std::string text;
    bool grayed;  // the state at creation; later changes come through set_menu_item
};

struct Popup {
    std::string text;  // "&File"
    std::vector<MenuItem> items;
};

// What the front end needs to build a window. The menu bar is empty when
// the window has no menu.
struct WindowSpec {
    std::string title;
    std::vector<Popup> menu_bar;
    int outer_width;   // the size passed to CreateWindowExA, frame included
    int outer_height;
    DWORD style;       // WS_SYSMENU, WS_MINIMIZEBOX, ...
};

struct ClientSize {
    int width;
    int height;
};

// A window's client pixels: `width` * `height` values 0x00RRGGBB, row by
// row from the top, no padding. Valid until the next call into the layer.
struct PixelView {
    const std::uint32_t* pixels;
    int width;
    int height;
};

struct FileFilter {
    std::string description;  // "Line files (*.LIN)"
    std::string pattern;      // "*.LIN" (may hold several, separated by ';')
};

struct FileDialogSpec {
    bool save;                         // the save dialog, else the open dialog
    std::string file_name;             // initial content of the file-name field
    std::vector<FileFilter> filters;   // may be empty
    DWORD filter_index;                // 1-based selected filter, 0 for none
    std::string title;                 // empty: the front end's default
    std::string initial_dir;           // empty: the current folder
    DWORD flags;                       // OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, ...
    DWORD max_path;                    // nMaxFile: the longest path that fits, plus 1
};

// How far Frontend::process_events may go.
enum class Events {
    // Deliver what is pending; never wait. Called before the queue is
    // examined (GetMessageA, PeekMessageA, modal loops, WaitMessage).
    Pending,
    // PeekMessageA found nothing queued and is about to return 0: the
    // program is polling. Deliver what comes; the front end may wait a
    // moment (a millisecond or so) so that polling does not burn a core.
    Brief,
    // Nothing is queued, nothing needs painting, and the program waits
    // for input (an empty GetMessageA, WaitMessage, a modal loop). Wait
    // until at least one native event has been delivered; returning
    // without one is allowed, the layer then simply asks again.
    Block,
    // WaitMessage, while messages that were there when the program last
    // looked are still queued: it sleeps until something new arrives, as
    // on Windows. Wait as for Block: only new input ends it.
    Stalled,
};

class Frontend {
public:
    virtual ~Frontend() = default;

    // CreateWindowExA made `hwnd`, still hidden. Return its client size
    // (what the frame and the menu bar leave of the outer size), or
    // nothing to make the creation fail.
    virtual std::optional<ClientSize> create_window(HWND hwnd, const WindowSpec& spec) = 0;
    // ShowWindow shows `hwnd` for the first time. The layer sends WM_SIZE
    // with the client size right after this returns.
    virtual void show_window(HWND hwnd) = 0;
    // DestroyWindow, after the window procedure has had WM_DESTROY.
    virtual void destroy_window(HWND hwnd) = 0;
    // SetWindowTextA.
    virtual void set_title(HWND hwnd, const std::string& title) = 0;
    // Every EnableMenuItem call on an existing item, changed or not.
    virtual void set_menu_item(HWND hwnd, UINT command, bool grayed) = 0;
    // The client pixels changed (a BitBlt or drawing on the window) and
    // must be shown now: called at the GdiFlush, EndPaint or ReleaseDC
    // that follows the change.
    virtual void present(HWND hwnd, PixelView pixels) = 0;

    // Turn native events into calls of the functions below, as far as
    // `how` allows.
    virtual void process_events(Events how) = 0;

    // Open a message box and return at once, without waiting for the
    // user: the layer runs the modal loop (owner disabled, sent messages
    // and WM_PAINT still delivered, posted messages left queued) until
    // answer_message_box is called. `owner` may be null.
    virtual void open_message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Open a file dialog and return at once; the layer waits as for a box
    // until answer_file_dialog, cancel_file_dialog or fail_file_dialog.
    virtual void open_file_dialog(HWND owner, const FileDialogSpec& spec) = 0;
};

// Installs the front end the layer talks to from now on (not owned);
// nullptr puts the null front end back. Install it before WinMain.
void install_frontend(Frontend* frontend);

// What became of an input event.
enum class Input {
    Posted,   // the message is queued for the window
    Grayed,   // a menu item that is grayed or disabled: nothing happens
    Ignored,  // the window is disabled by a box or dialog, or is gone
};

// The user chose menu item `command`: posts WM_COMMAND (wParam = command,
// lParam = 0) when the item exists and is enabled and the window is enabled.
Input choose_menu_item(HWND hwnd, UINT command);

// A key went down. `virtual_key` is the VK_ code (for a letter its upper
// case, for a digit the digit); `character` is the character the key
// produces, or 0 for keys that produce none (arrows, F1..F12, Shift, Ctrl,
// Alt). Posts WM_KEYDOWN; TranslateMessage of it then puts WM_CHAR with
// `character` at the head of the queue. Characters: printable ones,
// ' ', 13 (Return), 27 (Escape), 9 (Tab), 8 (Backspace).
Input press_key(HWND hwnd, UINT virtual_key, char character);

// The close box (or the system menu's Close): posts WM_CLOSE.
Input click_close_box(HWND hwnd);

// Input that brings the program no message (the pointer moved, a key
// went up): ends a WaitMessage, as any new input does on Windows.
void note_input();

// The window was minimised / restored: sends WM_SIZE (SIZE_MINIMIZED with
// 0 by 0, or SIZE_RESTORED with the full client size) and, on restore,
// invalidates the client area. Nothing happens when the window is already
// in that state. These work while a box or dialog is open.
void minimize_window(HWND hwnd);
void restore_window(HWND hwnd);
// The client area now measures `width` by `height` (for instance once the
// toolkit knows the real height of its menu bar): sends WM_SIZE and
// invalidates when the size differs.
void resize_client(HWND hwnd, int width, int height);

// Answers the innermost open message box with `result` (IDOK).
void answer_message_box(int result);
// Answers the innermost open file dialog with the chosen path. A path that
// does not fit the application's buffer (nMaxFile) makes the dialog fail
// with FNERR_BUFFERTOOSMALL instead, leaving the buffer as it was.
void answer_file_dialog(const std::string& path);
// The user cancelled the innermost file dialog: it returns 0 and
// CommDlgExtendedError gives 0.
void cancel_file_dialog();
// The innermost file dialog failed: it returns 0 and CommDlgExtendedError
// gives `error` (dialog_failure when 0 is passed).
inline constexpr DWORD dialog_failure = 0xFFFF;  // CDERR_DIALOGFAILURE
void fail_file_dialog(DWORD error);

// What the layer knows about a window.
struct WindowState {
    bool exists;     // created and not destroyed
    bool visible;    // shown by ShowWindow
    bool minimized;
    bool enabled;    // false while a box or dialog owned by it is open
    ClientSize client;  // 0 by 0 while minimised
};
WindowState window_state(HWND hwnd);

// The window's client pixels as the application last drew them (a
// front end's repaint shows these).
PixelView client_pixels(HWND hwnd);

// What kind of modal loop is innermost, if any.
enum class Modal { None, MessageBox, OpenDialog, SaveDialog };
Modal open_modal();

}  // namespace orvantis::platform

#endif  // ORVANTIS_PLATFORM_FRONTEND_H
