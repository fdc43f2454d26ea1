#include "src/compiler.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "src/linetest.h"
#include "src/model.h"

LINESEG_TYPE ClipTop;
LINESEG_TYPE ClipBottom;
LINESEG_TYPE ClipLeft;
LINESEG_TYPE ClipRight;
LINESEG_TYPE* pCompiledTree = NULL;
LINESEG_TYPE TempLineseg;
int NodesPlaced = 0;
unsigned long long SelectionPairCount = 0;

/* Splitter selection skips a candidate whose whole segment an earlier
 * candidate of the same list had: same line, same count, and the
 * earlier one wins ties. The segments tried in the current call are
 * kept here, marked with the call's stamp. */
typedef struct TRIED_TAG {
    int startvertex;
    int endvertex;
    unsigned stamp;
} TRIED_TYPE;

static TRIED_TYPE* TriedSegments = NULL;
static unsigned TriedTableSize = 0; /* a power of two, over twice the longest list */
static unsigned TriedStamp = 0;

static void StartTriedSegments(void)
{
    TriedStamp++;
    if (TriedStamp == 0) {
        memset(TriedSegments, 0, TriedTableSize * sizeof(TRIED_TYPE));
        TriedStamp = 1;
    }
}

/* 1 when the segment of precord was tried already; marks it otherwise. */
static int SegmentTried(const LINESEG_TYPE* precord)
{
    unsigned h = ((unsigned)precord->startvertex * 2654435761u) ^ ((unsigned)precord->endvertex * 40503u);
    h &= TriedTableSize - 1;
    while (TriedSegments[h].stamp == TriedStamp) {
        if (TriedSegments[h].startvertex == precord->startvertex && TriedSegments[h].endvertex == precord->endvertex)
            return 1;
        h = (h + 1) & (TriedTableSize - 1);
    }
    TriedSegments[h].startvertex = precord->startvertex;
    TriedSegments[h].endvertex = precord->endvertex;
    TriedSegments[h].stamp = TriedStamp;
    return 0;
}

/* Selection */

/* The list a selection counts over, copied out of its records and their
 * vertices into one array: every candidate's count then reads memory in
 * order instead of following links. The values are the same. */
typedef struct COUNTRECORD_TAG {
    double px, py; /* the start point P of the record's whole segment */
    double qx, qy; /* its end point Q */
    double tstart, tend;
} COUNTRECORD_TYPE;

static COUNTRECORD_TYPE* CountRecords = NULL;

int AllocateSelectionWork(int records)
{
    unsigned size = 1;
    while (size < 2u * (unsigned)records)
        size *= 2;
    COUNTRECORD_TYPE* pcount = (COUNTRECORD_TYPE*)calloc((size_t)records, sizeof(COUNTRECORD_TYPE));
    TRIED_TYPE* ptried = (TRIED_TYPE*)calloc(size, sizeof(TRIED_TYPE));
    if (pcount == NULL || ptried == NULL) {
        free(pcount);
        free(ptried);
        return 0;
    }
    free(CountRecords);
    free(TriedSegments);
    CountRecords = pcount;
    TriedSegments = ptried;
    TriedTableSize = size;
    TriedStamp = 0;
    return 1;
}

static int CopyCountRecords(const LINESEG_TYPE* plineseghead)
{
    int n = 0;
    for (const LINESEG_TYPE* p = plineseghead; p != NULL && n < CompiledPoolSize; p = p->pnextlineseg) {
        COUNTRECORD_TYPE* pcount = &CountRecords[n++];
        pcount->px = pvertexlist[p->startvertex].x;
        pcount->py = pvertexlist[p->startvertex].y;
        pcount->qx = pvertexlist[p->endvertex].x;
        pcount->qy = pvertexlist[p->endvertex].y;
        pcount->tstart = p->tstart;
        pcount->tend = p->tend;
    }
    return n;
}

/* Adds the records from index from up to to that the line splits, until
 * the count reaches limit. The index that reached it, or -1. Records of
 * a compile name file vertices only, so a small line may use the plain
 * double test throughout. */
static int CountSplitsIn(const SPLITLINE_TYPE* pline, int from, int to, int limit, int* pcount)
{
    int i;
    for (i = from; i < to; i++) {
        const COUNTRECORD_TYPE* pr = &CountRecords[i];
        LINETEST_TYPE test;
        if (pline->small)
            TestPointsFast(pline, pr->px, pr->py, pr->qx, pr->qy, &test);
        else
            TestPointsExact(pline, pr->px, pr->py, pr->qx, pr->qy, &test);
        if (MayCrossPiece(&test) && CrossesPiece(&test, pr->tstart, pr->tend) && ++*pcount >= limit)
            break;
    }
    LineTestCount += (unsigned long long)(i < to ? i + 1 - from : to - from);
    return i < to ? i : -1;
}

/* Records of the list that pcandidate's line splits, counted until the
 * count reaches limit: from there the candidate cannot win. The count
 * does not depend on the order of the records, so it starts at *phot,
 * the record that stopped the last count: neighbouring candidates tend
 * to split the same records, and a losing one stops sooner. */
static int CountSplits(const LINESEG_TYPE* pcandidate, int length, int limit, int* phot)
{
    int tempsplitcount = 0;
    int stop;
    SPLITLINE_TYPE line;
    SplitterLine(pcandidate, &line);
    stop = CountSplitsIn(&line, *phot, length, limit, &tempsplitcount);
    if (stop < 0)
        stop = CountSplitsIn(&line, 0, *phot, limit, &tempsplitcount);
    if (stop >= 0)
        *phot = stop;
    return tempsplitcount;
}

/* The record with the fewest splits, the first of equal ones. */
static LINESEG_TYPE* ChooseSplitter(LINESEG_TYPE* plineseghead)
{
    LINESEG_TYPE* pminsplit = NULL;
    int minsplits = INT_MAX;
    int hot = 0;
    int length = CopyCountRecords(plineseghead);
    SelectionPairCount += (unsigned long long)length * (unsigned long long)length;
    StartTriedSegments();
    for (LINESEG_TYPE* prootline = plineseghead; prootline != NULL && minsplits > 0;
         prootline = prootline->pnextlineseg) {
        int tempsplitcount;
        if (SegmentTried(prootline))
            continue;
        tempsplitcount = CountSplits(prootline, length, minsplits, &hot);
        if (tempsplitcount < minsplits) {
            minsplits = tempsplitcount;
            pminsplit = prootline;
        }
    }
    return pminsplit;
}

LINESEG_TYPE* SelectBSPTree(LINESEG_TYPE* plineseghead, LINESEG_TYPE* pCurrentTree,
                            LINESEG_TYPE** pParentsChildPointer)
{
    LINESEG_TYPE* pminsplit = ChooseSplitter(plineseghead);
    pminsplit->pfronttree = NULL;
    pminsplit->pbacktree = NULL;
    *pParentsChildPointer = pminsplit;
    NodesPlaced++;
    if (pCompileProgress != NULL)
        pCompileProgress(NodesPlaced, NumCompiledLinesegs);
    if (VisibleCompile && pShowSingleStepTree != NULL && !pShowSingleStepTree(plineseghead, pminsplit, pCurrentTree))
        return NULL;
    return BuildBSPTree(plineseghead, pminsplit, pCurrentTree);
}

/* Partitioning */

static void PushLineseg(LINESEG_TYPE** plist, LINESEG_TYPE* precord)
{
    precord->pnextlineseg = *plist;
    *plist = precord;
}

/* Cuts precord at t into itself (tstart..t) and a new piece from the
 * next free slot (t..tend). The new piece, or null when the pool is
 * full. */
static LINESEG_TYPE* SplitLineseg(LINESEG_TYPE* precord, double t)
{
    LINESEG_TYPE* psplitline;
    if (NumCompiledLinesegs >= CompiledPoolSize) {
        DisplayMessageBox("Out of space for line segments; increase MAX_NUM_LINESEGS");
        return NULL;
    }
    psplitline = &pCompiledLinesegs[NumCompiledLinesegs];
    NumCompiledLinesegs++;
    *psplitline = *precord;
    psplitline->tstart = t;
    precord->tend = t;
    return psplitline;
}

/* Sorts one record of the list into the front or back list, splitting
 * it when the splitter's line crosses it. 0 when the pool is full. */
static int PartitionLineseg(LINESEG_TYPE* prootline, LINESEG_TYPE* pcurrentline, LINESEG_TYPE** pfrontlines,
                            LINESEG_TYPE** pbacklines)
{
    LINETEST_TYPE test;
    LineTest(prootline, pcurrentline, &test);
    if (test.denom == 0.0) {
        PushLineseg(test.numer < 0 ? pfrontlines : pbacklines, pcurrentline);
        return 1;
    }
    if (LineSplitsPiece(&test, pcurrentline)) {
        LINESEG_TYPE* psplitline = SplitLineseg(pcurrentline, CrossingParameter(&test));
        if (psplitline == NULL)
            return 0;
        if (test.numer < 0) {
            PushLineseg(pfrontlines, pcurrentline);
            PushLineseg(pbacklines, psplitline);
        } else {
            PushLineseg(pfrontlines, psplitline);
            PushLineseg(pbacklines, pcurrentline);
        }
        return 1;
    }
    if (SideOfPiece(prootline, &test, pcurrentline) == SIDE_FRONT)
        PushLineseg(pfrontlines, pcurrentline);
    else
        PushLineseg(pbacklines, pcurrentline);
    return 1;
}

LINESEG_TYPE* BuildBSPTree(LINESEG_TYPE* plineseghead, LINESEG_TYPE* prootline, LINESEG_TYPE* pCurrentTree)
{
    LINESEG_TYPE* pfrontlines = NULL;
    LINESEG_TYPE* pbacklines = NULL;
    LINESEG_TYPE* pcurrentline = plineseghead;
    while (pcurrentline != NULL) {
        LINESEG_TYPE* pnextlineseg = pcurrentline->pnextlineseg;
        if (pcurrentline != prootline && !PartitionLineseg(prootline, pcurrentline, &pfrontlines, &pbacklines))
            return NULL;
        pcurrentline = pnextlineseg;
    }
    if (pfrontlines == NULL)
        prootline->pfronttree = NULL;
    else if (SelectBSPTree(pfrontlines, pCurrentTree, &prootline->pfronttree) == NULL)
        return NULL;
    if (pbacklines == NULL)
        prootline->pbacktree = NULL;
    else if (SelectBSPTree(pbacklines, pCurrentTree, &prootline->pbacktree) == NULL)
        return NULL;
    return prootline;
}

/* The compute steps of the driver */

/* The loaded list is the chain from slot 0 to the first null link; the
 * copy names the compiled slots of the same indices. The compiled pool
 * is never smaller than the loaded one. */
static void CopyLoadedList(void)
{
    memcpy(pCompiledLinesegs, plineseglist, (size_t)LinesegPoolSize * sizeof(LINESEG_TYPE));
    for (int i = 0; i < LinesegPoolSize && pCompiledLinesegs[i].pnextlineseg != NULL; i++)
        pCompiledLinesegs[i].pnextlineseg = &pCompiledLinesegs[pCompiledLinesegs[i].pnextlineseg - plineseglist];
}

static void SetClipSegment(LINESEG_TYPE* pclip, int startvertex, int endvertex, LINESEG_TYPE* pfront)
{
    memset(pclip, 0, sizeof *pclip);
    pclip->startvertex = startvertex;
    pclip->endvertex = endvertex;
    pclip->tstart = 0.0;
    pclip->tend = 1.0;
    pclip->pfronttree = pfront;
    pclip->pbacktree = NULL;
}

static void BuildClipFrame(void)
{
    SetClipSegment(&ClipTop, ClipTopRightVertex, ClipTopLeftVertex, &ClipBottom);
    SetClipSegment(&ClipBottom, ClipBottomLeftVertex, ClipBottomRightVertex, &ClipLeft);
    SetClipSegment(&ClipLeft, ClipTopLeftVertex, ClipBottomLeftVertex, &ClipRight);
    SetClipSegment(&ClipRight, ClipBottomRightVertex, ClipTopRightVertex, NULL);
}

void PrepareCompile(void)
{
    CopyLoadedList();
    BuildClipFrame();
    NumCompiledLinesegs = numlinesegs;
    NodesPlaced = 0;
    Compiling = 1;
}

void FrameCompiledTree(void)
{
    BuildClipFrame();
    ClipRight.pfronttree = NumCompiledLinesegs > 0 ? &pCompiledLinesegs[0] : NULL;
}

LINESEG_TYPE* RunSelection(void)
{
    return SelectBSPTree(pCompiledLinesegs, &ClipTop, &ClipRight.pfronttree);
}

void MoveRootToSlotZero(LINESEG_TYPE* proot)
{
    LINESEG_TYPE* pslot0 = &pCompiledLinesegs[0];
    if (proot == pslot0)
        return;
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        if (pCompiledLinesegs[i].pfronttree == pslot0)
            pCompiledLinesegs[i].pfronttree = proot;
        if (pCompiledLinesegs[i].pbacktree == pslot0)
            pCompiledLinesegs[i].pbacktree = proot;
    }
    TempLineseg = *pslot0;
    *pslot0 = *proot;
    *proot = TempLineseg;
}

void ShowCompileFailure(void)
{
    if (HaltCompile)
        DisplayMessageBox("Compile halted by user");
    else
        DisplayMessageBox("Compile halted due to error");
}

void ShowCompileSuccess(void)
{
    DisplayMessageBox("Successful compile");
}

LINESEG_TYPE* CompileLineList(void)
{
    PrepareCompile();
    pCompiledTree = RunSelection();
    Compiling = 0;
    if (pCompiledTree == NULL)
        return NULL;
    MoveRootToSlotZero(pCompiledTree);
    return &pCompiledLinesegs[0];
}

int CompileSplitCount(void)
{
    return NumCompiledLinesegs - numlinesegs;
}

int TreeDepth(const LINESEG_TYPE* pnode)
{
    int front, back;
    if (pnode == NULL)
        return 0;
    front = TreeDepth(pnode->pfronttree);
    back = TreeDepth(pnode->pbacktree);
    return 1 + (front > back ? front : back);
}
