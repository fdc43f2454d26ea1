/* The drawing surface, the view mapping, segment and tree drawing, the
 * clipped splitters and the compile step view. */
#include "src/display.h"

#include "src/linetest.h"
#include "src/model.h"
#include "src/view.h"

/* Surface */

int CreateDrawSurface(void)
{
    // The window's DC serves only as the pattern for the memory DC, so both ways out of the
    // function release it.
    HDC hdc = GetDC(hwndApp);
    hdcDraw = CreateCompatibleDC(hdc);
    if (hdcDraw == NULL) {
        DisplayMessageBox("Couldn't create compatible DC");
        ReleaseDC(hwndApp, hdc);
        return 0;
    }
    ReleaseDC(hwndApp, hdc);
    return 1;
}

int RebuildDrawSurface(HWND hwnd)
{
    RECT rect;
    GetClientRect(hwnd, &rect);
    // GetClientRect puts the left and top at 0, so right and bottom are the width and height
    // themselves.
    Width = rect.right;
    Height = rect.bottom;

    HDC hdc = GetDC(hwnd);
    // The bitmap is made from the window's DC, not hdcDraw: a new memory DC holds a monochrome
    // bitmap, and one compatible with it would lose the colours.
    HBITMAP hbmNew = CreateCompatibleBitmap(hdc, Width, Height);
    ReleaseDC(hwnd, hdc);
    if (hbmNew == NULL)
        return 0; /* hbmDraw still names the bitmap that CleanUpObjects deletes */

    hbmDraw = hbmNew;
    // The first call keeps the DC's initial bitmap in hbmOld for CleanUpObjects. Later calls
    // delete the bitmap they replace, which GDI permits only once it is out of the DC.
    if (hbmOld == NULL)
        hbmOld = (HBITMAP)SelectObject(hdcDraw, hbmDraw);
    else
        DeleteObject(SelectObject(hdcDraw, hbmDraw));
    return 1;
}

void CleanUpObjects(void)
{
    if (hbmOld != NULL) {
        SelectObject(hdcDraw, hbmOld);
        DeleteObject(hbmDraw);
    }
    DeleteDC(hdcDraw);
}

/* View mapping */

static void SetViewMapping(void)
{
    VIEWMAPPING_TYPE map;
    ComputeViewMapping(Width, Height, &map);
    // The mode comes first, because GDI ignores extents set while MM_TEXT is in force.
    SetMapMode(hdcDraw, MM_ANISOTROPIC);
    SetWindowExtEx(hdcDraw, map.windowExtX, map.windowExtY, NULL);
    SetViewportExtEx(hdcDraw, map.viewportExtX, map.viewportExtY, NULL);
    SetViewportOrgEx(hdcDraw, map.viewportOrgX, map.viewportOrgY, NULL);
    SetWindowOrgEx(hdcDraw, map.windowOrgX, map.windowOrgY, NULL);
}

static void ResetViewMapping(void)
{
    SetWindowExtEx(hdcDraw, Width, Height, NULL);
    SetViewportExtEx(hdcDraw, Width, Height, NULL);
    // SetMapMode leaves the origins alone, so without these two calls the later PatBlt and BitBlt
    // would be shifted.
    SetViewportOrgEx(hdcDraw, 0, 0, NULL);
    SetWindowOrgEx(hdcDraw, 0, 0, NULL);
    SetMapMode(hdcDraw, MM_TEXT);
}

/* Segments and trees */

/* A line along the whole segment of a record, from parameter u0 to u1. */
static void DrawSegmentSpan(const LINESEG_TYPE* plineseg, double u0, double u1)
{
    const VERTEX_TYPE* s = &pvertexlist[plineseg->startvertex];
    const VERTEX_TYPE* e = &pvertexlist[plineseg->endvertex];
    // The parameters run along the whole segment. From s = 10 to e = 20, u = 0.25 gives 2.5 + 10 +
    // 0.5 = 13.
    MoveToEx(hdcDraw, RoundedCoordinate(s->x, e->x, u0), RoundedCoordinate(s->y, e->y, u0), NULL);
    LineTo(hdcDraw, RoundedCoordinate(s->x, e->x, u1), RoundedCoordinate(s->y, e->y, u1));
}

static void DrawPiece(const LINESEG_TYPE* plineseg)
{
    DrawSegmentSpan(plineseg, plineseg->tstart, plineseg->tend);
}

static void DrawLoadedList(void)
{
    SetViewMapping();
    HGDIOBJ hpenOld = SelectObject(hdcDraw, GetStockObject(BLACK_PEN));
    for (int i = 0; i < numlinesegs; i++)
        DrawPiece(&plineseglist[i]);
    ResetViewMapping();
    DeleteObject(SelectObject(hdcDraw, hpenOld)); /* the stock pen: left alone */
}

void AppPaint(HWND hwnd, HDC hdc)
{
    (void)hwnd;
    SetMapMode(hdcDraw, MM_TEXT);
    PatBlt(hdcDraw, 0, 0, Width, Height, WHITENESS);
    if (BoundsDescribeBox())
        DrawLoadedList();
    // BitBlt reads its source in logical coordinates, so hdcDraw must be back in its plain mapping
    // by now.
    BitBlt(hdc, 0, 0, Width, Height, hdcDraw, 0, 0, SRCCOPY);
    GdiFlush();
}

void DisplayTree(LINESEG_TYPE* pCurrentNode)
{
    DrawPiece(pCurrentNode);
    if (pCurrentNode->pfronttree != NULL)
        DisplayTree(pCurrentNode->pfronttree);
    if (pCurrentNode->pbacktree != NULL)
        DisplayTree(pCurrentNode->pbacktree);
}

/* Clipped splitters */

void DrawBSPClippedLine(LINESEG_TYPE* pSplit, LINESEG_TYPE* pCurrentTree)
{
    double ClippedTStart;
    double ClippedTEnd;
    // The interval can reach below 0 or above 1, since the splitter's line runs on past its
    // segment: -1 to 2 draws three times its length.
    if (ClipSplitterLine(pSplit, pCurrentTree, &ClippedTStart, &ClippedTEnd))
        DrawSegmentSpan(pSplit, ClippedTStart, ClippedTEnd);
}

void DrawAllSplitters(LINESEG_TYPE* pCurrentSplitter, LINESEG_TYPE* pTree)
{
    // pTree is handed down unchanged, so every splitter is clipped from the same top node while
    // pCurrentSplitter moves through the tree.
    DrawBSPClippedLine(pCurrentSplitter, pTree);
    if (pCurrentSplitter->pfronttree != NULL)
        DrawAllSplitters(pCurrentSplitter->pfronttree, pTree);
    if (pCurrentSplitter->pbacktree != NULL)
        DrawAllSplitters(pCurrentSplitter->pbacktree, pTree);
}

/* Compile step view */

/* Selects a new pen and deletes the one it replaces. A pen that could
 * not be made leaves the previous one in use. */
static void ReplacePen(HGDIOBJ hpen)
{
    if (hpen != NULL)
        DeleteObject(SelectObject(hdcDraw, hpen));
}

static void DrawStep(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit, LINESEG_TYPE* pCurrentTree)
{
    SetViewMapping();
    HGDIOBJ hpenOld = SelectObject(hdcDraw, GetStockObject(BLACK_PEN));
    // Later passes paint over earlier ones, so the order of the passes decides which colour stays
    // visible. This one lays every compiled record down in black.
    for (int i = 0; i < NumCompiledLinesegs; i++)
        DrawPiece(&pCompiledLinesegs[i]);

    // This first call passes the stock black pen to DeleteObject, which has no effect on stock
    // objects. The calls after it free pens made here.
    ReplacePen(CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
    for (const LINESEG_TYPE* p = pLinesegsToPartition; p != NULL; p = p->pnextlineseg)
        DrawPiece(p);

    // A pen width of 10 is in logical units and scales with the view mapping, while width 0 is one
    // pixel at any scale.
    ReplacePen(CreatePen(PS_SOLID, 10, RGB(0, 255, 255)));
    DrawPiece(pSplit);

    ReplacePen(CreatePen(PS_DOT, 0, RGB(192, 192, 192)));
    DrawAllSplitters(pCurrentTree, pCurrentTree);

    // Solid white covers the colours already under the tree's pieces before the dotted green goes
    // on.
    ReplacePen(CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    DisplayTree(pCurrentTree);

    ReplacePen(CreatePen(PS_DOT, 0, RGB(0, 255, 0)));
    DisplayTree(pCurrentTree);

    ReplacePen(CreatePen(PS_DOT, 0, RGB(0, 0, 0)));
    DrawBSPClippedLine(pSplit, pCurrentTree);

    // Selecting the old pen again also frees the last one made, so no step leaves a pen behind.
    ReplacePen(hpenOld);
    ResetViewMapping();
}

/* Handles messages until a key or a halt releases the step. */
static int WaitForStep(void)
{
    MSG msg;
    // Without single-stepping DoStep keeps its value, and a nonzero one skips the loop, so the
    // compile goes on at once.
    if (SingleStep == 1)
        DoStep = 0;
    while (DoStep == 0) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            // The flags are looked at after each dispatch because the window procedure runs inside
            // it. DoStep is set on a halt so that it is not left at 0.
            if (HaltCompile != 0) {
                DoStep = 1;
                return 0;
            }
        }
    }
    return 1;
}

int ShowSingleStepTree(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit, LINESEG_TYPE* pCurrentTree)
{
    HDC hdc = GetDC(hwndApp);
    /* The surface is in its plain mapping here; no mode is set. */
    PatBlt(hdcDraw, 0, 0, Width, Height, WHITENESS);
    if (BoundsDescribeBox())
        DrawStep(pLinesegsToPartition, pSplit, pCurrentTree);
    BitBlt(hdc, 0, 0, Width, Height, hdcDraw, 0, 0, SRCCOPY);
    // The DC goes back before the wait, which may last long and dispatches messages that can draw
    // in the window themselves.
    ReleaseDC(hwndApp, hdc);
    GdiFlush();
    return WaitForStep();
}
