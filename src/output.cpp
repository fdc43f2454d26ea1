#include "src/output.h"

#include <string.h>

#include "src/constants.h"
#include "src/model.h"
#include "src/resources/resource.h"

#define FORMAT_VERSION 1
#define RULE "------------------------------\n"

long FixedPoint(double v, int* pok)
{
    /* The product is exact and the sum exact in 64 bits for every value
     * in range; a double sum would turn the largest double below half a
     * unit into a whole one. */
    long double s = (long double)v * 65536.0L + 0.5L;
    *pok = s > -2147483649.0L && s < 2147483648.0L;
    if (!*pok)
        return 0;
    return (long)s;
}

static int FitsFixed(double v)
{
    int ok;
    FixedPoint(v, &ok);
    return ok;
}

int TreeFitsFixedPoint(void)
{
    for (int i = 0; i < realnumvertices; i++)
        if (!FitsFixed(pvertexlist[i].x) || !FitsFixed(pvertexlist[i].y))
            return 0;
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        if (!FitsFixed(pnode->walltop) || !FitsFixed(pnode->wallbottom) || !FitsFixed(pnode->tstart) ||
            !FitsFixed(pnode->tend))
            return 0;
    }
    return 1;
}

/* Callers have checked the range. */
static long Fixed(double v)
{
    int ok;
    return FixedPoint(v, &ok);
}

/* The slot of a child, or -1 for none. */
static int ChildSlot(const LINESEG_TYPE* pchild)
{
    if (pchild == NULL)
        return -1;
    return (int)(pchild - pCompiledLinesegs);
}

static int WriteHeader(FILE* outfile)
{
    return fprintf(outfile, "2D BSP Tree Version, %d\n" RULE "Vertices section\n" RULE "# vertices:, %d\n",
                   FORMAT_VERSION, realnumvertices) >= 0;
}

static int WriteVertices(FILE* outfile)
{
    for (int i = 0; i < realnumvertices; i++)
        if (fprintf(outfile, "%ld,%ld\n", Fixed(pvertexlist[i].x), Fixed(pvertexlist[i].y)) < 0)
            return 0;
    return 1;
}

static int WriteNodes(FILE* outfile)
{
    if (fprintf(outfile, RULE "Nodes section\n" RULE "# nodes:, %d\n", NumCompiledLinesegs) < 0)
        return 0;
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        if (fprintf(outfile, "%d,%d, %ld,%ld, %ld,%ld, %d,%d, %d\n", pnode->startvertex, pnode->endvertex,
                    Fixed(pnode->walltop), Fixed(pnode->wallbottom), Fixed(pnode->tstart), Fixed(pnode->tend),
                    ChildSlot(pnode->pfronttree), ChildSlot(pnode->pbacktree), pnode->color) < 0)
            return 0;
    }
    return 1;
}

static int WriteTrailer(FILE* outfile)
{
    return fprintf(outfile, RULE "End of file\n" RULE) >= 0;
}

int WriteBSPTree(FILE* outfile)
{
    int ok = WriteHeader(outfile) && WriteVertices(outfile) && WriteNodes(outfile) && WriteTrailer(outfile);
    return ok && !ferror(outfile);
}

/* Saving to a path */

/* Writes and closes; 1 when every write and the close succeeded. */
static int WriteAndClose(FILE* outfile)
{
    int written = WriteBSPTree(outfile);
    int closed = fclose(outfile) == 0;
    return written && closed;
}

/* Devices, pipes and folders that take no new file are written where
 * they are. */
static int SaveInPlace(const char* path)
{
    FILE* outfile = fopen(path, "w");
    if (outfile == NULL) {
        DisplayMessageBox("Failed to open output BSP file");
        return 0;
    }
    if (!WriteAndClose(outfile)) {
        DisplayMessageBox("Failed to write output BSP file");
        return 0;
    }
    return 1;
}

/* A regular file is written beside the target and renamed over it only
 * after a clean close, so a failed save leaves the old file as it was. */
static int SaveThroughTemporary(const char* temporary, const char* target)
{
    FILE* outfile = fopen(temporary, "w");
    if (outfile == NULL) {
        DeleteFileA(temporary);
        DisplayMessageBox("Failed to open output BSP file");
        return 0;
    }
    if (!WriteAndClose(outfile) || !MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary);
        DisplayMessageBox("Failed to write output BSP file");
        return 0;
    }
    return 1;
}

/* The folder part of a full path, with its last separator. */
static void FolderOf(const char* full, char* folder, size_t size)
{
    size_t end = 0;
    for (size_t i = 0; full[i] != '\0'; i++)
        if (full[i] == '/' || full[i] == '\\')
            end = i + 1;
    if (end >= size)
        end = 0;
    memcpy(folder, full, end);
    folder[end] = '\0';
}

int SaveBSPTreeFile(const char* path)
{
    char full[4 * MAX_PATH];
    char folder[4 * MAX_PATH];
    char temporary[4 * MAX_PATH + 16];
    DWORD attributes;
    DWORD length;
    if (!TreeFitsFixedPoint()) {
        DisplayMessageBox("Value out of 16.16 range; BSP tree not saved");
        return 0;
    }
    attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return SaveInPlace(path);
    length = GetFullPathNameA(path, sizeof full, full, NULL);
    if (length == 0 || length >= sizeof full)
        return SaveInPlace(path);
    FolderOf(full, folder, sizeof folder);
    if (folder[0] == '\0' || GetTempFileNameA(folder, "orv", 0, temporary) == 0)
        return SaveInPlace(path);
    return SaveThroughTemporary(temporary, full);
}

static void FillSaveDialog(OPENFILENAMEA* pofn, char* szFile, char* szFileTitle)
{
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
    if (LoadStringA(hInstApp, IDS_BSP_FILE, szFile, FILE_BUFFER_SIZE) == 0) {
        DisplayMessageBox("Init BSP file name load error");
        return 0;
    }
    FillSaveDialog(&ofn, szFile, szFileTitle);
    if (!GetSaveFileNameA(&ofn)) {
        if (CommDlgExtendedError() != 0)
            DisplayMessageBox("Failed to open output BSP file");
        return 0;
    }
    SaveBSPTreeFile(szFile);
    return 0;
}
