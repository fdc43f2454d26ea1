/* The shell: entry point, start-up, the message loop and the window
 * procedure that routes every command. */
#include "src/main.h"

#include "src/display.h"
#include "src/driver.h"
#include "src/loadfile.h"
#include "src/model.h"
#include "src/resources/resource.h"
#include "src/savefile.h"

/* A top-level window with a caption, system menu and minimise box; no
 * sizing border, created hidden. */
#define MAIN_WINDOW_STYLE (WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX)
#define MAIN_WINDOW_SIZE 350

static int RegisterMainClass(HINSTANCE hInst)
{
    WNDCLASSA cls;
    cls.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    cls.lpfnWndProc = WindowProcedure;
    cls.cbClsExtra = 0;
    cls.cbWndExtra = 0;
    cls.hInstance = hInst;
    cls.hIcon = NULL;
    cls.hCursor = LoadCursorA(NULL, IDC_ARROW);
    cls.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    cls.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    cls.lpszClassName = szAppName;
    return RegisterClassA(&cls) != 0;
}

int LoadInit(HINSTANCE hInst, HINSTANCE hPrev, int sw, LPSTR szCmdLine)
{
    (void)szCmdLine;
    if (!AllocatePools())
        return 0;
    if (hPrev == NULL && !RegisterMainClass(hInst))
        return 0;

    hwndApp = CreateWindowExA(0, szAppName, szAppName, MAIN_WINDOW_STYLE, CW_USEDEFAULT, 0, MAIN_WINDOW_SIZE,
                              MAIN_WINDOW_SIZE, NULL, NULL, hInst, NULL);
    if (hwndApp == NULL) {
        /* Without a window the message loop would wait for ever. */
        DisplayMessageBox("Couldn't create main window");
        return 0;
    }

    /* The memory DC must exist before the first WM_SIZE, which showing
     * the window sends. */
    if (!CreateDrawSurface())
        return 0;
    pShowSingleStepTree = ShowSingleStepTree;
    ShowWindow(hwndApp, sw);
    return 1;
}

int WINAPI WinMain(HINSTANCE hThisInstance, HINSTANCE hPrevInstance, LPSTR lpszArgument, int nFunsterStil)
{
    MSG messages;

    hInstApp = hThisInstance;
    if (!LoadInit(hThisInstance, hPrevInstance, nFunsterStil, lpszArgument))
        return 0;

    /* No WaitMessage after a dispatch: it would leave messages that are
     * already queued (keys typed ahead of a compile) waiting for as many
     * new ones. GetMessageA sleeps when the queue is empty. */
    while (GetMessageA(&messages, NULL, 0, 0) != 0) {
        TranslateMessage(&messages);
        DispatchMessageA(&messages);
    }
    return (int)messages.wParam;
}

void DisplayMessageBox(const char* text)
{
    MessageBoxA(hwndApp, text, "", MB_OK);
}

/* Releases the surface and quits. A running compile still draws with
 * the surface, so then it is only asked to stop, and it ends the program
 * when it has unwound. */
static void EndProgram(void)
{
    if (Compiling) {
        HaltCompile = 1;
        ExitProgram = 1;
        return;
    }
    CleanUpObjects();
    PostQuitMessage(0);
}

/* The load command: the reader, then the picture of what it left. */
static void LoadCommand(HWND hwnd)
{
    if (!LoadLineFile()) {
        EndProgram();
        return;
    }
    HDC hdc = GetDC(hwnd);
    AppPaint(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

static void Command(HWND hwnd, WPARAM command)
{
    switch (command) {
    case CMD_EXIT:
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case CMD_LOAD:
        LoadCommand(hwnd);
        break;
    case CMD_SAVE:
        SaveLineFile();
        break;
    case CMD_COMPILE:
        VisibleCompile = 0;
        CompileBSPTree();
        break;
    case CMD_VISIBLE_COMPILE:
        VisibleCompile = 1;
        CompileBSPTree();
        break;
    case CMD_SINGLE_STEP_COMPILE:
        VisibleCompile = 1;
        SingleStep = 1;
        CompileBSPTree();
        SingleStep = 0;
        break;
    case CMD_TERMINATE_COMPILE:
        HaltCompile = 1;
        break;
    default:
        break;
    }
}

static void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    AppPaint(hwnd, hdc);
    EndPaint(hwnd, &ps);
}

static void Size(HWND hwnd)
{
    if (!RebuildDrawSurface(hwnd))
        EndProgram();
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        Command(hwnd, wParam);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_SIZE:
        Size(hwnd);
        return 0;
    case WM_CHAR:
        if (SingleStep != 0)
            DoStep = 1;
        return 0;
    case WM_DESTROY:
        EndProgram();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
