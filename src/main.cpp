/* The shell: entry point, start-up, the message loop and the window
 * procedure that routes every command. */
#include "src/main.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>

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

static void LoadCommand(HWND hwnd, const char* szPath);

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

/* The command line */

#define EXIT_USAGE 64

/* The long options' codes, apart from every character that a short
 * option (none is known) could be. */
enum { OPTION_POOL = 256, OPTION_HELP, OPTION_VERSION };

#define USAGE_TEXT \
    "usage: orvantis [--pool N] [FILE.LIN]\n" \
    "       orvantis --help | --version\n"

static const char szUsage[] = USAGE_TEXT;

static const char szHelp[] =
    USAGE_TEXT
    "Opens the ORVANTIS window, which loads a line list, compiles its BSP tree\n"
    "plainly, visibly or a step at a time, and saves the tree.\n"
    "\n"
    "  FILE.LIN   a line list to load at start, as if chosen in the open dialog\n"
    "  --pool N   pools of N records: N - 5 vertices, N - 1 segments, N tree\n"
    "             nodes (N from 6 to 100000000; default 1000)\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0, also when a load or a compile fails; 64 wrong usage.\n";

static const char szVersion[] = "orvantis " ORVANTIS_VERSION "\n";

/* Help and errors go to the terminal; a Windows program has none, so
 * there they go to a box. */
static void ShowCommandLineText(const char* text, int error)
{
#ifdef _WIN32
    MessageBoxA(NULL, text, szAppName, MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
#else
    fputs(text, error ? stderr : stdout);
    fflush(error ? stderr : stdout);
#endif
}

static int CommandLineError(const char* what, const char* detail)
{
    char text[sizeof szUsage + FILE_BUFFER_SIZE + 64];
    snprintf(text, sizeof text, "orvantis: %s%.*s\n%s", what, FILE_BUFFER_SIZE, detail, szUsage);
    ShowCommandLineText(text, 1);
    return EXIT_USAGE;
}

/* A pool size: decimal digits only, within the limits; 0 when not. */
static int PoolRecords(const char* text)
{
    char* end;
    long n;
    if (text[0] < '0' || text[0] > '9')
        return 0;
    n = strtol(text, &end, 10);
    if (*end != '\0' || n < MIN_POOL_RECORDS || n > MAX_POOL_RECORDS)
        return 0;
    return (int)n;
}

int ReadCommandLine(int argc, char** argv)
{
    static const struct option options[] = {
        {"pool", required_argument, NULL, OPTION_POOL},
        {"help", no_argument, NULL, OPTION_HELP},
        {"version", no_argument, NULL, OPTION_VERSION},
        {NULL, 0, NULL, 0},
    };
    int pool = 0;
    int c;
    /* Each call reads its own command line from the start. */
    optind = 0;
    opterr = 0;
    while ((c = getopt_long(argc, argv, ":", options, NULL)) != -1) {
        switch (c) {
        case OPTION_POOL:
            pool = PoolRecords(optarg);
            if (pool == 0)
                return CommandLineError("--pool takes a number of records from 6 to 100000000, not ", optarg);
            break;
        case OPTION_HELP:
            ShowCommandLineText(szHelp, 0);
            return 0;
        case OPTION_VERSION:
            ShowCommandLineText(szVersion, 0);
            return 0;
        default:
            /* optopt names the long option misused, or the unknown short
             * one; 0 when the long option itself is unknown. */
            if (optopt == OPTION_POOL)
                return CommandLineError("--pool needs a value", "");
            if (optopt == OPTION_HELP || optopt == OPTION_VERSION)
                return CommandLineError(optopt == OPTION_HELP ? "--help" : "--version", " takes no value");
            if (optopt != 0) {
                char option[3] = {'-', (char)optopt, '\0'};
                return CommandLineError("unknown option ", option);
            }
            return CommandLineError("unknown option ", argv[optind - 1]);
        }
    }
    if (argc - optind > 1)
        return CommandLineError("one line list at most, not ", argv[optind + 1]);
    if (pool != 0)
        VertexPoolSize = LinesegPoolSize = CompiledPoolSize = pool;
    StartLineFile = optind < argc ? argv[optind] : NULL;
    return COMMAND_LINE_RUN;
}

/* Start-up */

int WINAPI WinMain(HINSTANCE hThisInstance, HINSTANCE hPrevInstance, LPSTR lpszArgument, int nFunsterStil)
{
    MSG messages;

#ifdef _WIN32
    /* Windows starts the program here, with the command line the C
     * runtime has split already. */
    int code = ReadCommandLine(__argc, __argv);
    if (code != COMMAND_LINE_RUN)
        return code;
#endif
    hInstApp = hThisInstance;
    if (!LoadInit(hThisInstance, hPrevInstance, nFunsterStil, lpszArgument))
        return 0;
    if (StartLineFile != NULL)
        LoadCommand(hwndApp, StartLineFile);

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

/* The load command: the reader, then the picture of what it left. A
 * path given is read first, as if chosen in the dialog. */
static void LoadCommand(HWND hwnd, const char* szPath)
{
    if (!(szPath != NULL ? LoadNamedLineFile(szPath) : LoadLineFile())) {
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
        LoadCommand(hwnd, NULL);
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
