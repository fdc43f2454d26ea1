/* The line test shared by selection, partitioning and the clipped
 * splitter walk, and the rounding of drawn points. Every stored value is
 * one expression evaluated in long double and rounded to double once. */
#ifndef ORVANTIS_LINETEST_H
#define ORVANTIS_LINETEST_H

#include "src/constants.h"
#include "src/main.h"
#include "src/model.h"

/* The line test of one record against one splitter line. */
typedef struct LINETEST_TAG {
    double nx;    /* S.y - E.y */
    double ny;    /* -(S.x - E.x) */
    double numer; /* side value of the record's start point P */
    double denom; /* (-nx)(Q.x - P.x) + (-ny)(Q.y - P.y); exactly 0 when parallel */
} LINETEST_TYPE;

/* Which side a record goes to */
enum { SIDE_FRONT = 0, SIDE_BACK = 1 };

/* Runs the line test with the whole segment of psplitter as the line and
 * the whole segment of precord as the record. */
void LineTest(const LINESEG_TYPE* psplitter, const LINESEG_TYPE* precord, LINETEST_TYPE* ptest);

/* The same test split in two, for loops that test one line against many
 * records: the line's start point and normal, then each record. */
typedef struct SPLITLINE_TAG {
    double sx, sy; /* the splitter's start point S */
    double nx, ny;
    int small;     /* S and E are file vertices of a SmallIntegerModel */
} SPLITLINE_TYPE;
void SplitterLine(const LINESEG_TYPE* psplitter, SPLITLINE_TYPE* pline);
static inline void TestAgainstLine(const SPLITLINE_TYPE* pline, const LINESEG_TYPE* precord, LINETEST_TYPE* ptest);

/* 1 when both ends of precord are among the first count vertices. */
static inline int NamesVerticesBelow(const LINESEG_TYPE* precord, int count)
{
    return precord->startvertex < count && precord->endvertex < count;
}

/* 1 when both ends of precord are vertices of the file, not of the clip
 * frame, which the reader appends after them. No index is below 0: the
 * reader refuses such a segment. */
static inline int NamesFileVertices(const LINESEG_TYPE* precord)
{
    return NamesVerticesBelow(precord, realnumvertices);
}

/* The side value of (x, y) against a small line, for file vertices an
 * exact whole number: numer for a record that starts there. */
static inline double SmallSideValue(const SPLITLINE_TYPE* pline, double x, double y)
{
    return (x - pline->sx) * pline->nx + (y - pline->sy) * pline->ny;
}

/* The two ways TestAgainstLine computes (in long double, and in plain
 * double for a small line against file vertices), for a record given by
 * the end points P, Q of its whole segment: numer and denom only. The
 * plain double one is here so that selection's counting loop can inline
 * it. */
void TestPointsExact(const SPLITLINE_TYPE* pline, double px, double py, double qx, double qy, LINETEST_TYPE* ptest);
static inline void TestPointsFast(const SPLITLINE_TYPE* pline, double px, double py, double qx, double qy,
                                  LINETEST_TYPE* ptest)
{
    ptest->numer = SmallSideValue(pline, px, py);
    ptest->denom = (-pline->nx) * (qx - px) + (-pline->ny) * (qy - py);
}

/* 1 when vertices 0 to count - 1 all have whole-number coordinates of
 * magnitude up to 2^20. For such vertices every operation of the line
 * test is exact in double, and the test runs in plain double arithmetic
 * with the same values to the bit. */
int SmallIntegerVertices(int count);

/* 0 when the line test alone shows that the crossing lies outside every
 * piece: parallel, or both ends of the whole segment strictly on one
 * side, or its start on the line. numer is the side value of the start
 * and numer - denom that of the end; with both of one sign t = numer /
 * denom lies at or beyond 0 or 1 however it rounds. The sign of a
 * double difference is exact. */
static inline int MayCrossPiece(const LINETEST_TYPE* ptest)
{
    /* Without branches: the loops that test a line against many records
     * meet each answer of each comparison at random, and the whole
     * answer is almost always 0. */
    double numer = ptest->numer, rest = ptest->numer - ptest->denom;
    return (ptest->denom != 0.0) & (((numer > 0.0) & (rest <= 0.0)) | ((numer < 0.0) & (rest >= 0.0)));
}

/* t = numer / denom, rounded to double once. */
static inline double CrossingParameter(const LINETEST_TYPE* ptest)
{
    return (double)((long double)ptest->numer / (long double)ptest->denom);
}

/* 1 when the record's line meets the splitter's strictly inside a piece
 * given by its parameters: tstart < t < tend. */
static inline int CrossesPiece(const LINETEST_TYPE* ptest, double tstart, double tend)
{
    double t;
    if (!MayCrossPiece(ptest))
        return 0;
    t = CrossingParameter(ptest);
    return tstart < t && t < tend;
}

/* The same for the record's own piece. */
static inline int LineSplitsPiece(const LINETEST_TYPE* ptest, const LINESEG_TYPE* precord)
{
    return CrossesPiece(ptest, precord->tstart, precord->tend);
}

/* Counts every TestAgainstLine, and every record that partitioning
 * sorts without it, one each, for the benchmarks. */
extern unsigned long long LineTestCount;

static inline void TestAgainstLine(const SPLITLINE_TYPE* pline, const LINESEG_TYPE* precord, LINETEST_TYPE* ptest)
{
    const VERTEX_TYPE* p = &pvertexlist[precord->startvertex];
    const VERTEX_TYPE* q = &pvertexlist[precord->endvertex];
    LineTestCount++;
    ptest->nx = pline->nx;
    ptest->ny = pline->ny;
    if (pline->small && NamesFileVertices(precord))
        TestPointsFast(pline, p->x, p->y, q->x, q->y, ptest);
    else
        TestPointsExact(pline, p->x, p->y, q->x, q->y, ptest);
}

/* The point of precord's whole segment at parameter u. */
void PointOnSegment(const LINESEG_TYPE* precord, double u, double* px, double* py);

/* Side value of (x, y) against the line of psplitter whose normal the
 * test holds: negative in front, positive behind. */
double SideValue(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x, double y);

/* The side of a piece that the splitter's line does not cross inside it,
 * ptest being the line test of the piece's segment against that line:
 * its start point decides, then its end point; when both lie within the
 * tolerance of the line, the sign of numer does, as for a parallel
 * record. Partitioning and the clipped splitter walk both use this, so
 * the walk follows the tree. */
int SideOfPieceBeyondStart(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, const LINESEG_TYPE* ppiece);

/* The side that partitioning sorts a record to when the splitter's line
 * does not split it: a parallel record by the sign of numer. A piece
 * that starts at 0 starts at its segment's start P, whose side value is
 * numer: the same expression of the same values (but for the sign of a
 * zero, which no comparison with the tolerance sees); most pieces are
 * decided so. Any other as SideOfPieceBeyondStart says. The common
 * cases are told apart without a branch, as they come at random. */
static inline int SideOfPiece(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, const LINESEG_TYPE* ppiece)
{
    double numer = ptest->numer;
    int parallel = ptest->denom == 0.0;
    int ahead = numer < -ON_LINE_TOLERANCE, behind = numer > ON_LINE_TOLERANCE;
    if (!(parallel | ((ppiece->tstart == 0.0) & (ahead | behind))))
        return SideOfPieceBeyondStart(psplitter, ptest, ppiece);
    return (parallel & !(numer < 0.0)) | ((parallel ^ 1) & behind);
}

/* SideOfPiece for a whole segment (tstart 0, tend 1) of file vertices
 * P, Q and a small line, from SmallSideValue of P and of Q: numer and
 * numer - denom, exact whole numbers, so beyond the tolerance unless 0.
 * P decides when off the line, else Q; on the line both, as a parallel
 * record on it, behind. -1 when they lie strictly either side: the line
 * cuts the segment. */
static inline int SideOfSmallSegment(double sp, double sq)
{
    if (sp * sq < 0.0)
        return -1;
    return (sp > 0.0) | ((sp == 0.0) & !(sq < 0.0));
}

/* The same rule for a piece whose points at tstart (x0, y0) and at tend
 * (x1, y1) are formed already, for a walk that classifies one piece
 * against many lines. */
int SideOfPiecePoints(const LINESEG_TYPE* psplitter, const LINETEST_TYPE* ptest, double x0, double y0, double x1,
                      double y1);

/* Logical coordinate of a drawn point: floor((e - s) * u + s + 0.5), the
 * sum rounded to double once, clamped into the int range. */
int RoundedCoordinate(double s, double e, double u);


#endif
