#include "src/view.h"

#include <limits.h>

#include "src/constants.h"
#include "src/linetest.h"
#include "src/model.h"

/* View mapping */

static int ClampToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

void ComputeViewMapping(int width, int height, VIEWMAPPING_TYPE* pmap)
{
    /* Formed in 64 bits: the bounds left by a failed load span more than
     * an int can hold. */
    pmap->windowExtX = ClampToInt((long long)lineListMaxX - lineListMinX + 1);
    pmap->windowExtY = ClampToInt((long long)lineListMaxY - lineListMinY + 1);
    pmap->viewportExtX = ClampToInt((9LL * width) / 10);
    pmap->viewportExtY = ClampToInt((-(9LL * height)) / 10);
    pmap->viewportOrgX = ClampToInt((long long)width / 20);
    pmap->viewportOrgY = ClampToInt((19LL * height) / 20);
    pmap->windowOrgX = lineListMinX;
    pmap->windowOrgY = lineListMinY;
}

int BoundsDescribeBox(void)
{
    return lineListMaxX >= lineListMinX && lineListMaxY >= lineListMinY;
}

/* Clipped splitters */

int ClipSplitterLine(const LINESEG_TYPE* pSplit, const LINESEG_TYPE* pCurrentTree, double* pClippedTStart,
                     double* pClippedTEnd)
{
    double ClippedTStart = -UNBOUNDED_T;
    double ClippedTEnd = UNBOUNDED_T;
    const LINESEG_TYPE* pCurrentNode = pCurrentTree;
    /* The test points, the same for every node of the walk */
    double FullyClippedX, FullyClippedY, EndX, EndY;
    PointOnSegment(pSplit, pSplit->tstart, &FullyClippedX, &FullyClippedY);
    PointOnSegment(pSplit, pSplit->tend, &EndX, &EndY);

    while (pCurrentNode != pSplit && pCurrentNode != NULL) {
        LINETEST_TYPE test;
        LineTest(pCurrentNode, pSplit, &test);
        if (test.denom == 0.0) {
            /* Parallel: the side of the start vertex stands for the line. */
            pCurrentNode = test.numer < 0.0 ? pCurrentNode->pfronttree : pCurrentNode->pbacktree;
            continue;
        }
        double t = CrossingParameter(&test);
        if (ClippedTStart < t && t < ClippedTEnd) {
            if (t <= pSplit->tstart)
                ClippedTStart = t;
            else
                ClippedTEnd = t;
        }
        /* The rule partitioning used, so the walk follows the tree. */
        if (SideOfPiecePoints(pCurrentNode, &test, FullyClippedX, FullyClippedY, EndX, EndY) == SIDE_FRONT)
            pCurrentNode = pCurrentNode->pfronttree;
        else
            pCurrentNode = pCurrentNode->pbacktree;
    }

    *pClippedTStart = ClippedTStart;
    *pClippedTEnd = ClippedTEnd;
    return ClippedTStart != -UNBOUNDED_T && ClippedTEnd != UNBOUNDED_T;
}
