/* The drawing surface, the view mapping, segment and tree drawing, the
 * clipped splitters and the compile step view. */
#ifndef ORVANTIS_DISPLAY_H
#define ORVANTIS_DISPLAY_H

#include "src/main.h"

/* LoadInit's step: the memory DC compatible with the window. Shows
 * "Couldn't create compatible DC" and returns 0 on failure. */
int CreateDrawSurface(void);

/* WM_SIZE: Width and Height from the client rectangle, and a new bitmap
 * of that size in hdcDraw. 0 when no bitmap could be made (the caller
 * ends the program). */
int RebuildDrawSurface(HWND hwnd);

/* Puts the initial bitmap back, deletes the last one and the memory DC. */
void CleanUpObjects(void);

/* Draws the loaded line list and copies it to hdc. */
void AppPaint(HWND hwnd, HDC hdc);

/* Draws the piece of every node below pCurrentNode, pre-order, front
 * first, with the caller's pen and mapping. */
void DisplayTree(LINESEG_TYPE* pCurrentNode);

/* Draws the line of pSplit clipped to its region in the tree below
 * pCurrentTree; nothing when a side stays unbounded. */
void DrawBSPClippedLine(LINESEG_TYPE* pSplit, LINESEG_TYPE* pCurrentTree);
void DrawAllSplitters(LINESEG_TYPE* pCurrentSplitter, LINESEG_TYPE* pTree);

/* Draws one step of a visible compile and, when single-stepping, waits
 * for a key. 0 when the compile was halted during the wait. The shell
 * hands it to selection through pShowSingleStepTree. */
int ShowSingleStepTree(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit, LINESEG_TYPE* pCurrentTree);

#endif
