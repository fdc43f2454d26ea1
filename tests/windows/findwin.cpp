/* findwin CLASS [TITLE]: the smoke test's eyes inside Wine. Lists the
 * visible top-level windows of a Win32 class ("*": any) and title, when
 * given, one line each: the X window that Wine made for it, its class,
 * its title, and the text of each of its static controls, separated by
 * tabs. xdotool then drives that X window; X itself knows only the
 * process's name, not the Win32 class.
 * Exit status: 0 when a window matched, 1 when none did, 2 wrong usage. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef struct QUERY_TAG {
    const char* cls;
    const char* title;
    int found;
} QUERY_TYPE;

/* Tabs and line ends would break the line format. */
static void PrintField(const char* text)
{
    putchar('\t');
    for (const char* p = text; *p != '\0'; p++)
        putchar((unsigned char)*p < ' ' ? ' ' : *p);
}

/* WM_GETTEXT: a control of another process keeps its text there. */
static void TextOf(HWND hwnd, char* text, int size)
{
    DWORD_PTR length = 0;
    text[0] = '\0';
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, (WPARAM)size, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &length))
        text[0] = '\0';
    text[size - 1] = '\0';
}

static BOOL CALLBACK PrintStatic(HWND hwnd, LPARAM lParam)
{
    char cls[64];
    char text[512];
    (void)lParam;
    if (GetClassNameA(hwnd, cls, sizeof cls) == 0 || lstrcmpiA(cls, "Static") != 0)
        return TRUE;
    TextOf(hwnd, text, sizeof text);
    if (text[0] != '\0')
        PrintField(text);
    return TRUE;
}

static BOOL CALLBACK Match(HWND hwnd, LPARAM lParam)
{
    QUERY_TYPE* pquery = (QUERY_TYPE*)lParam;
    char cls[256];
    char title[512];
    if (!IsWindowVisible(hwnd))
        return TRUE;
    if (GetClassNameA(hwnd, cls, sizeof cls) == 0 || (strcmp(pquery->cls, "*") != 0 && strcmp(cls, pquery->cls) != 0))
        return TRUE;
    GetWindowTextA(hwnd, title, sizeof title);
    if (pquery->title != NULL && strcmp(title, pquery->title) != 0)
        return TRUE;
    /* Set by Wine's X11 driver once the window has its X window. */
    uintptr_t xid = (uintptr_t)GetPropA(hwnd, "__wine_x11_whole_window");
    if (xid == 0)
        return TRUE;
    printf("%llu", (unsigned long long)xid);
    PrintField(cls);
    PrintField(title);
    EnumChildWindows(hwnd, PrintStatic, 0);
    putchar('\n');
    pquery->found = 1;
    return TRUE;
}

int main(int argc, char** argv)
{
    QUERY_TYPE query;
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: findwin CLASS [TITLE]\n");
        return 2;
    }
    query.cls = argv[1];
    query.title = argc == 3 ? argv[2] : NULL;
    query.found = 0;
    EnumWindows(Match, (LPARAM)&query);
    fflush(stdout);
    return query.found ? 0 : 1;
}
