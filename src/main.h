/* The shell: entry point, window procedure, start-up and the commands.
 * Also declares the two records of the model. */
#ifndef ORVANTIS_MAIN_H
#define ORVANTIS_MAIN_H

#include "platform/win32.h"

typedef struct VERTEX_TAG {
    double x;
    double y;
} VERTEX_TYPE;

/* One wall segment or a piece of one; in the compiled pool also one node
 * of the BSP tree. The piece covers tstart..tend of the whole segment
 * from startvertex (0) to endvertex (1). */
typedef struct LINESEG_TAG {
    struct LINESEG_TAG* pnextlineseg;
    int startvertex;
    int endvertex;
    double walltop;
    double wallbottom;
    double tstart;
    double tend;
    int color;
    struct LINESEG_TAG* pfronttree;
    struct LINESEG_TAG* pbacktree;
} LINESEG_TYPE;

/* "ORVANTIS": class name, window title and the application's name. */
extern const char szAppName[9];

/* Reads the desktop program's command line, orvantis [--pool N]
 * [FILE.LIN]: sets the pool sizes and StartLineFile, and returns
 * COMMAND_LINE_RUN; or shows the help, the version or what is wrong with
 * the usage (on stdout or stderr; in a box on Windows) and returns the
 * exit code, 0 or 64, changing nothing. WinMain calls it on Windows; the
 * desktop program's main elsewhere, before it needs a display. */
#define COMMAND_LINE_RUN (-1)
int ReadCommandLine(int argc, char** argv);

int LoadInit(HINSTANCE hInst, HINSTANCE hPrev, int sw, LPSTR szCmdLine);
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* Shows text in a modal box with an empty caption and one OK button,
 * owned by hwndApp, and returns when the user has closed it. Every
 * user-visible message of the system goes through it. The batch compiler
 * and the unit tests link their own, which print or record the text. */
void DisplayMessageBox(const char* text);

#endif
