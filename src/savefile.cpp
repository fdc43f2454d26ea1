/*
 * Asks the user for a path, offering a name from the string table, and hands it to the tree
 * writer.
 */
#include "src/savefile.h"

#include <string.h>

#include "src/constants.h"
#include "src/model.h"
#include "src/output.h"
#include "src/resources/resource.h"

static void FillSaveDialog(OPENFILENAMEA* pofn, char* szFile, char* szFileTitle)
{
    // Every field not set below must be zero, since the dialog reads them all.
    memset(pofn, 0, sizeof *pofn);
    pofn->lStructSize = OFN_STRUCT_SIZE;
    pofn->hwndOwner = hwndApp;
    pofn->lpstrFilter = NULL;
    pofn->nFilterIndex = 0;
    pofn->lpstrFile = szFile;
    pofn->nMaxFile = FILE_BUFFER_SIZE;
    pofn->lpstrFileTitle = szFileTitle;
    pofn->nMaxFileTitle = FILE_BUFFER_SIZE;
    pofn->lpstrInitialDir = NULL;
    pofn->Flags = OFN_PATHMUSTEXIST;
}

int SaveLineFile(void)
{
    char szFile[FILE_BUFFER_SIZE];
    char szFileTitle[FILE_BUFFER_SIZE];
    OPENFILENAMEA ofn;
    szFileTitle[0] = '\0';
    // szFile carries the suggested name into the dialog and the chosen path out.
    if (LoadStringA(hInstApp, IDS_BSP_FILE, szFile, FILE_BUFFER_SIZE) == 0) {
        DisplayMessageBox("Init BSP file name load error");
        return 0;
    }
    FillSaveDialog(&ofn, szFile, szFileTitle);
    if (!GetSaveFileNameA(&ofn)) {
        // Zero here means the user cancelled, which shows no message.
        if (CommDlgExtendedError() != 0)
            DisplayMessageBox("Failed to open output BSP file");
        return 0;
    }
    // Failures have already shown their message, so the result is dropped.
    SaveBSPTreeFile(szFile, NULL, 0);
    return 0;
}
