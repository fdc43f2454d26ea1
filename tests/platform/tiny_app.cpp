// A small program on the platform layer, for the headless runner's tests:
// the window, menu and message loop of the real one, and commands that
// reach the boxes, dialogs, waits and drawing the runner must serve.
//   1 exit   2 open dialog   3 save dialog   4 box, then enables 3
//   5 poll until a character   6 load string 100 into the title
//   F2: WaitMessage with a message still queued, then the title "awake"
#include <cstdio>
#include <cstring>

#include "platform/win32.h"

// Set from outside before WinMain runs. Any value but 0 makes WinMain report that number in a box
// and return 0 without creating a window.
int FailPoolNumber = 0;

namespace {

// Set back to null by WM_DESTROY, which is how poll_for_character() learns that the window has
// gone.
HWND window;
// A memory DC that paint() draws on before copying to the window. It must exist before the window
// is shown, because WM_SIZE selects a bitmap into it.
HDC surface;
// initial_bitmap is the one the memory DC came with. It is never deleted, and while it is null no
// bitmap of the program's own has been selected yet.
HBITMAP bitmap, initial_bitmap;
int width, height;
// The last character from WM_CHAR; 0 means none since polling began.
char typed;

void title(const char* format, unsigned long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    SetWindowTextA(window, text);
}

void paint(HDC target) {
    PatBlt(surface, 0, 0, width, height, WHITENESS);
    HGDIOBJ old = SelectObject(surface, CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
    MoveToEx(surface, 0, 0, nullptr);
    LineTo(surface, width - 1, height - 1);
    // The inner call puts the old pen back and returns the red one, so the pen is no longer
    // selected when it is deleted.
    DeleteObject(SelectObject(surface, old));
    BitBlt(target, 0, 0, width, height, surface, 0, 0, SRCCOPY);
    GdiFlush();
}

void file_dialog(bool save) {
    // Holds 11 characters and the terminator. The text it starts with is the name the dialog is
    // opened with.
    char file[12] = "*.lin";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    // Pairs of label and pattern, ended by an empty string: the literal's own terminator supplies
    // the second of the two closing zeros.
    ofn.lpstrFilter = "Lists\0*.lin\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    if ((save ? GetSaveFileNameA : GetOpenFileNameA)(&ofn)) {
        SetWindowTextA(window, file);
    } else if (CommDlgExtendedError() != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "failed %lx", static_cast<unsigned long>(CommDlgExtendedError()));
        MessageBoxA(window, text, "", MB_OK);
    } else {
        SetWindowTextA(window, "cancelled");
    }
}

// What a user's next input must end: the queue holds a message the
// program has already seen.
void wait_with_a_message_queued() {
    PostMessageA(window, WM_COMMAND, 0, 0);  // command 0 does nothing
    MSG m;
    // Looking without removing marks the message as seen but leaves it queued. WaitMessage does
    // not return for messages already seen, so it blocks until new input comes. The main loop
    // dispatches command 0 later.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    WaitMessage();
    SetWindowTextA(window, "awake");
}

void poll_for_character() {
    typed = 0;
    MSG m;
    // Dispatching re-enters procedure(), which sets typed or clears window. Testing window ends
    // the loop as soon as WM_DESTROY has run, so the WM_QUIT posted there stays queued for the
    // loop in WinMain. Keys without a character leave typed at 0 and polling goes on.
    while (typed == 0 && window != nullptr) {
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    if (typed != 0) title("key %c", static_cast<unsigned long>(typed));
}

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        RECT r;
        GetClientRect(hwnd, &r);
        width = r.right;
        height = r.bottom;
        HDC dc = GetDC(hwnd);
        // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would
        // give another monochrome one.
        HBITMAP fresh = CreateCompatibleBitmap(dc, width, height);
        ReleaseDC(hwnd, dc);
        if (fresh == nullptr) {
            PostQuitMessage(3);
            return 0;
        }
        HGDIOBJ out = SelectObject(surface, fresh);
        // The first time, out is the DC's own bitmap and is kept. Later it is the bitmap of the
        // previous size, which can be deleted now that the new one has replaced it in the DC.
        if (initial_bitmap == nullptr) {
            initial_bitmap = static_cast<HBITMAP>(out);
        } else {
            DeleteObject(out);
        }
        bitmap = fresh;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        paint(BeginPaint(hwnd, &ps));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CHAR:
        typed = static_cast<char>(wParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1 + 1) wait_with_a_message_queued();  // F2
        return 0;
    case WM_DESTROY:
        window = nullptr;
        PostQuitMessage(7);
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case 1:
            // Takes the same way out as the close box: the default handling of WM_CLOSE destroys
            // the window, and WM_DESTROY then quits with 7.
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case 2:
        case 3:
            file_dialog(wParam == 3);
            break;
        case 4:
            MessageBoxA(hwnd, "hello", "", MB_OK);
            // The box is modal, so item 3 is enabled only after it has been answered.
            EnableMenuItem(GetMenu(hwnd), 3, MF_BYCOMMAND | MF_ENABLED);
            break;
        case 5:
            poll_for_character();
            break;
        case 6: {
            char text[256];
            if (LoadStringA(nullptr, 100, text, sizeof text) == 0) std::strcpy(text, "no string");
            SetWindowTextA(hwnd, text);
            break;
        }
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    // The tests run WinMain repeatedly in one process, so handles from an earlier run must be
    // cleared. A stale initial_bitmap would make WM_SIZE delete the new DC's own bitmap.
    window = nullptr;
    surface = nullptr;
    bitmap = initial_bitmap = nullptr;
    if (FailPoolNumber != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "pool %d failed", FailPoolNumber);
        MessageBoxA(nullptr, text, "", MB_OK);
        return 0;
    }
    WNDCLASSA cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    cls.lpszMenuName = MAKEINTRESOURCEA(103);
    cls.lpszClassName = "TINY";
    if (RegisterClassA(&cls) == 0) return 0;
    window = CreateWindowExA(0, "TINY", "TINY", WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, 0, 350,
                             350, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        MessageBoxA(nullptr, "no window", "", MB_OK);
        return 0;
    }
    HDC dc = GetDC(window);
    surface = CreateCompatibleDC(dc);
    ReleaseDC(window, dc);
    if (surface == nullptr) return 0;
    // Showing the window brings the first WM_SIZE, so this has to come after the memory DC is
    // created.
    ShowWindow(window, show);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // GetMessageA returned 0 for WM_QUIT, whose wParam is the value given to PostQuitMessage: 7 or
    // 3.
    return static_cast<int>(m.wParam);
}
