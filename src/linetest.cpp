#include "src/linetest.h"

#include <math.h>

#include "src/constants.h"
#include "src/model.h"

/* Each function below stores one expression: its operands are stored
 * doubles widened to long double, its operations run in the order
 * written, and the result is rounded to double once. */

typedef long double EXTENDED;

unsigned long long LineTestCount = 0;

void SplitterLine(const LINESEG_TYPE* psplitter, SPLITLINE_TYPE* pline)
{
    const VERTEX_TYPE* s = &pvertexlist[psplitter->startvertex];
    const VERTEX_TYPE* e = &pvertexlist[psplitter->endvertex];
    pline->sx = s->x;
    pline->sy = s->y;
    pline->small = SmallIntegerModel && NamesFileVertices(psplitter);
    /* Differences of small whole numbers are exact in double too. */
    if (pline->small) {
        pline->nx = s->y - e->y;
        pline->ny = -(s->x - e->x);
        return;
    }
    pline->nx = (double)((EXTENDED)s->y - (EXTENDED)e->y);
    pline->ny = (double)(-((EXTENDED)s->x - (EXTENDED)e->x));
}

void TestPointsExact(const SPLITLINE_TYPE* pline, double px, double py, double qx, double qy, LINETEST_TYPE* ptest)
{
    ptest->numer = (double)(((EXTENDED)px - (EXTENDED)pline->sx) * (EXTENDED)pline->nx +
                            ((EXTENDED)py - (EXTENDED)pline->sy) * (EXTENDED)pline->ny);
    ptest->denom = (double)((-(EXTENDED)pline->nx) * ((EXTENDED)qx - (EXTENDED)px) +
                            (-(EXTENDED)pline->ny) * ((EXTENDED)qy - (EXTENDED)py));
}

/* Differences of such coordinates stay within 2^21, products within
 * 2^42 and sums within 2^43: all exact in a double's 53 bits. */
#define SMALL_INTEGER_LIMIT 1048576.0

int SmallIntegerVertices(int count)
{
    for (int i = 0; i < count; i++) {
        double x = pvertexlist[i].x, y = pvertexlist[i].y;
        if (!(fabs(x) <= SMALL_INTEGER_LIMIT && fabs(y) <= SMALL_INTEGER_LIMIT && x == floor(x) && y == floor(y)))
            return 0;
    }
    return 1;
}

void LineTest(const LINESEG_TYPE* psplitter, const LINESEG_TYPE* precord, LINETEST_TYPE* ptest)
{
    SPLITLINE_TYPE line;
    SplitterLine(psplitter, &line);
    TestAgainstLine(&line, precord, ptest);
}

void PointOnSegment(const LINESEG_TYPE* precord, double u, double* px, double* py)
{
    const VERTEX_TYPE* s = &pvertexlist[precord->startvertex];
    const VERTEX_TYPE* e = &pvertexlist[precord->endvertex];
    *px = (double)((EXTENDED)s->x + ((EXTENDED)e->x - (EXTENDED)s->x) * (EXTENDED)u);
    *py = (double)((EXTENDED)s->y + ((EXTENDED)e->y - (EXTENDED)s->y) * (EXTENDED)u);
}

double SideValue(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x, double y)
{
    const VERTEX_TYPE* s = &pvertexlist[psplitter->startvertex];
    return (double)(((EXTENDED)x - (EXTENDED)s->x) * (EXTENDED)ptest->nx +
                    ((EXTENDED)y - (EXTENDED)s->y) * (EXTENDED)ptest->ny);
}

/* FRONT or BACK when the point lies clearly off the line, -1 when it
 * lies within the tolerance. */
static int SideOfPoint(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x, double y)
{
    double side = SideValue(psplitter, ptest, x, y);
    if (side < -ON_LINE_TOLERANCE)
        return SIDE_FRONT;
    if (side > ON_LINE_TOLERANCE)
        return SIDE_BACK;
    return -1;
}

/* The end point decides when the start point lies on the line; when
 * both do, the sign of numer, as for a parallel record. */
static int SideFromEnd(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x1, double y1)
{
    int side = SideOfPoint(psplitter, ptest, x1, y1);
    if (side >= 0)
        return side;
    return ptest->numer < 0 ? SIDE_FRONT : SIDE_BACK;
}

int SideOfPiecePoints(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x0, double y0, double x1,
                      double y1)
{
    int side = SideOfPoint(psplitter, ptest, x0, y0);
    return side >= 0 ? side : SideFromEnd(psplitter, ptest, x1, y1);
}

/* The end point is formed only when the start point does not decide.
 * A piece that starts at 0 is SideOfPiece's to decide first. */
int SideOfPieceBeyondStart(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, const LINESEG_TYPE* ppiece)
{
    double x, y;
    if (ppiece->tstart != 0.0) {
        int side;
        PointOnSegment(ppiece, ppiece->tstart, &x, &y);
        side = SideOfPoint(psplitter, ptest, x, y);
        if (side >= 0)
            return side;
    }
    PointOnSegment(ppiece, ppiece->tend, &x, &y);
    return SideFromEnd(psplitter, ptest, x, y);
}

int RoundedCoordinate(double s, double e, double u)
{
    double sum = (double)(((EXTENDED)e - (EXTENDED)s) * (EXTENDED)u + (EXTENDED)s + (EXTENDED)0.5);
    int i;
    /* Points of unbounded or far-off lines must not overflow the
     * conversion; the rasteriser clips them anyway. */
    if (!(sum > -2147483648.0))
        return -2147483647 - 1;
    if (sum >= 2147483647.0)
        return 2147483647;
    /* floor by truncation: this runs for every point drawn. */
    i = (int)sum;
    if ((double)i > sum)
        i--;
    return i;
}
