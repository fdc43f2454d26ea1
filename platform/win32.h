/* The window-system services that the system calls, under their Windows
 * names. On Windows this brings in the real system headers; elsewhere it
 * declares exactly the subset that src/ uses, with Windows' values and
 * widths, implemented by platform/ on top of a front end. */
#ifndef ORVANTIS_PLATFORM_WIN32_H
#define ORVANTIS_PLATFORM_WIN32_H

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commdlg.h>

#else /* our own subset */

#include <stdint.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
/* Fixed widths, because long has 64 bits on many 64-bit systems while these types have 32 on
   Windows. */
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
/* The message parameters are as wide as a pointer, so that a message can carry an address. */
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

/* Each handle points to its own struct type that is never defined, so the compiler rejects an HDC
   where an HWND is expected, and nobody can look inside a handle by accident. */
#define DECLARE_ORV_HANDLE(name) typedef struct name##__* name
DECLARE_ORV_HANDLE(HINSTANCE);
DECLARE_ORV_HANDLE(HWND);
DECLARE_ORV_HANDLE(HDC);
DECLARE_ORV_HANDLE(HMENU);
DECLARE_ORV_HANDLE(HBITMAP);
DECLARE_ORV_HANDLE(HPEN);
DECLARE_ORV_HANDLE(HBRUSH);
DECLARE_ORV_HANDLE(HICON);
DECLARE_ORV_HANDLE(HCURSOR);
#undef DECLARE_ORV_HANDLE
/* As void*, it accepts a pen, brush or bitmap without a cast; the way back to HPEN, say, needs one
   in C++. */
typedef void* HGDIOBJ;
typedef void* HANDLE;
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
/* Counts the terminator, so a buffer of this size holds 259 characters of path. */
#define MAX_PATH 260
#endif

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

/* Right and bottom lie just outside the area: left 0 and right 640 cover columns 0 to 639, and the
   width is simply right - left. */
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

/* What wParam and lParam mean depends on message, so check message before reading them. */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

/* The structure that BeginPaint filled must go to the matching EndPaint. */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

typedef uintptr_t(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    /* Both input and output: it holds the proposed name on entry and the chosen path on return, so
       it must be writable, with room for nMaxFile characters. */
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAMEA, *LPOPENFILENAMEA;

/* This subset has no extension fields, so the old size is the whole. */
#define OPENFILENAME_SIZE_VERSION_400A sizeof(OPENFILENAMEA)

/* Packs a number into a pointer that must never be read through. Only the low 16 bits survive:
   32512 becomes address 0x7F00, and 65537 would become 1. */
#define MAKEINTRESOURCEA(i) ((LPSTR)(uintptr_t)((WORD)(i)))
/* True when nothing is set above bit 15. A null pointer passes as well, so it counts as number 0
   and not as a string. */
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)
/* Red is the lowest byte: RGB(1, 2, 3) is 0x030201. Each part is cut to a byte, so 256 turns into
   0. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
/* For 0x030201 the cast to WORD leaves 0x0201 and the shift gives 2. */
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
/* Both halves come back unsigned. 0x01E00280 splits into 640 (low) and 480 (high), but a packed -1
   reads as 65535 unless it is cast to a signed 16-bit type. Bits above 31 are ignored. */
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))

/* Messages */
#define WM_DESTROY 0x0002
/* The new client width is in the low word of lParam and the height in the high word; wParam holds
   one of the SIZE_ values. */
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
/* Carries a virtual key in wParam, whereas WM_CHAR carries a character. The two must not be mixed:
   0x25 is VK_LEFT as a key but '%' as a character. */
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_COMMAND 0x0111

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* Virtual keys that have no character */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70

/* Window classes and styles */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_BYTEALIGNCLIENT 0x1000
/* Zero, so it has no bit that a test with & could find. */
#define WS_OVERLAPPED 0x00000000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_SYSMENU 0x00080000L
#define WS_VISIBLE 0x10000000L
/* The cast yields the lowest 32-bit int, -2147483648, which no sensible position or size uses. */
#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define IDC_ARROW MAKEINTRESOURCEA(32512)

/* Menus */
#define MF_BYCOMMAND 0x00000000L
/* Zero like MF_BYCOMMAND, so an item is enabled when neither MF_GRAYED nor MF_DISABLED is set. */
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L

/* Message boxes */
#define MB_OK 0x00000000L
#define IDOK 1

/* GDI */
#define WHITE_BRUSH 0
/* An index for GetStockObject, not a handle. */
#define BLACK_PEN 7
#define MM_TEXT 1
#define MM_ANISOTROPIC 8
#define WHITENESS ((DWORD)0x00FF0062)
#define BLACKNESS ((DWORD)0x00000042)
#define SRCCOPY ((DWORD)0x00CC0020)
#define PS_SOLID 0
#define PS_DOT 2

/* Common dialogs */
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define FNERR_BUFFERTOOSMALL 0x3003
/* Zero is also what CommDlgExtendedError gives when there was no error. */
#define CDERR_GENERALCODES 0x0000

#ifdef __cplusplus
extern "C" {
#endif

/* The application's entry point; a front end's main calls it. */
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

/* USER32: classes, windows, messages */
ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
/* Width and height are those of the whole window, frame and menu bar included; GetClientRect tells
   what is left for drawing. */
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI DestroyWindow(HWND hWnd);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Waits for a message and returns 0 for WM_QUIT, which ends the usual loop; PeekMessageA returns
   at once when the queue is empty. */
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
BOOL WINAPI WaitMessage(void);
/* Queues the message and returns, while SendMessageA runs the window procedure before it returns. */
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int nExitCode);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
HMENU WINAPI GetMenu(HWND hWnd);
BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
/* Pair it with ReleaseDC; a context from BeginPaint is given back by EndPaint instead. */
HDC WINAPI GetDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);

/* GDI32 */
HDC WINAPI CreateCompatibleDC(HDC hdc);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
/* Returns the object that was selected before. Keep it and select it again before deleting the new
   one, as an object must not be deleted while it is selected. */
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
BOOL WINAPI DeleteDC(HDC hdc);
HGDIOBJ WINAPI GetStockObject(int i);
HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
int WINAPI SetMapMode(HDC hdc, int iMode);
/* Window extents are logical units and viewport extents are pixels. With 1000 against 500 and both
   origins at 0, logical x 200 lands on pixel 100. The extents count under MM_ANISOTROPIC and are
   ignored under MM_TEXT. */
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
/* Draws up to the end point but leaves that pixel out. */
BOOL WINAPI LineTo(HDC hdc, int x, int y);
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL WINAPI GdiFlush(void);

/* COMDLG32 */
BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn);
/* Returns 0 both when the user cancels and when the dialog fails; CommDlgExtendedError tells the
   two apart. */
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn);
DWORD WINAPI CommDlgExtendedError(void);

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 */

/* Files are written through the one safe save, on every platform. */
#include "platform/save.h"

/* The pools and the compile's work arrays come from the work memory. */
#include "platform/memory.h"

#endif /* ORVANTIS_PLATFORM_WIN32_H */
