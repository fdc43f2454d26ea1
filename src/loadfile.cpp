#include "src/loadfile.h"

#include <stdio.h>
#include <string.h>

#include "src/constants.h"
#include "src/model.h"
#include "src/resources/resource.h"

/* The filter string's last character separates its parts; each becomes
 * a NUL, and the string's own terminator makes the double NUL. */
static void SplitFilter(char* szFilter, int n)
{
    char separator = szFilter[n - 1];
    for (int i = 0; i < n; i++)
        if (szFilter[i] == separator)
            szFilter[i] = '\0';
}

static void FillOpenDialog(OPENFILENAMEA* pofn, char* szFile, char* szFileTitle, const char* szFilter)
{
    memset(pofn, 0, sizeof *pofn);
    pofn->lStructSize = OFN_STRUCT_SIZE;
    pofn->hwndOwner = hwndApp;
    pofn->lpstrFilter = szFilter;
    pofn->nFilterIndex = 1;
    pofn->lpstrFile = szFile;
    pofn->nMaxFile = FILE_BUFFER_SIZE;
    pofn->lpstrFileTitle = szFileTitle;
    pofn->nMaxFileTitle = FILE_BUFFER_SIZE;
    pofn->lpstrInitialDir = NULL;
    pofn->Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
}

/* Reads the chosen file; 1 when it loaded. A file that was opened, read
 * or not, makes the compiled tree stale for saving. */
static int LoadChosenFile(const char* szFile)
{
    FILE* infile = fopen(szFile, "r");
    int outcome;
    if (infile == NULL) {
        DisplayMessageBox("Failed to open input line file");
        return 0;
    }
    EnableMenuItem(GetMenu(hwndApp), CMD_SAVE, MF_BYCOMMAND | MF_GRAYED);
    outcome = ReadLineList(infile);
    fclose(infile);
    return outcome == READ_LOADED;
}

int LoadLineFile(void)
{
    char szFile[FILE_BUFFER_SIZE];
    char szFileTitle[FILE_BUFFER_SIZE];
    char szFilter[FILE_BUFFER_SIZE];
    OPENFILENAMEA ofn;
    int n;
    szFileTitle[0] = '\0';
    if (LoadStringA(hInstApp, IDS_LINE_FILE, szFile, FILE_BUFFER_SIZE) == 0) {
        DisplayMessageBox("Init line file name load error");
        return 0;
    }
    n = LoadStringA(hInstApp, IDS_LINE_FILTER, szFilter, FILE_BUFFER_SIZE);
    if (n <= 0) {
        DisplayMessageBox("Line file filter load error");
        return 0;
    }
    SplitFilter(szFilter, n);
    FillOpenDialog(&ofn, szFile, szFileTitle, szFilter);
    for (;;) {
        if (!GetOpenFileNameA(&ofn)) {
            if (CommDlgExtendedError() == 0)
                return 1;
            DisplayMessageBox("Failed to open input line file");
            continue;
        }
        if (LoadChosenFile(szFile))
            return 1;
    }
}
