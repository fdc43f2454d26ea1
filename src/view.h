/* The arithmetic of drawing, which needs no window: the view mapping and
 * a splitter clipped to its region. */
#ifndef ORVANTIS_VIEW_H
#define ORVANTIS_VIEW_H

#include "src/main.h"

/* The view mapping's window and viewport values for the bounds and the
 * surface size. */
typedef struct VIEWMAPPING_TAG {
    int windowExtX, windowExtY;
    int viewportExtX, viewportExtY;
    int viewportOrgX, viewportOrgY;
    int windowOrgX, windowOrgY;
} VIEWMAPPING_TYPE;
void ComputeViewMapping(int width, int height, VIEWMAPPING_TYPE* pmap);

/* 0 when the bounds enclose nothing, as a failed load leaves them;
 * nothing is drawn through such bounds. */
int BoundsDescribeBox(void);

/* The clipped interval of pSplit's line in the tree below pCurrentTree.
 * 1 with the interval when both ends were bounded, 0 otherwise. */
int ClipSplitterLine(const LINESEG_TYPE* pSplit, const LINESEG_TYPE* pCurrentTree, double* pClippedTStart,
                     double* pClippedTEnd);

#endif
