#include "src/compiler.h"

#include <limits.h>
#include <string.h>

#include "src/display.h"
#include "src/linetest.h"
#include "src/model.h"
#include "src/resources/resource.h"

LINESEG_TYPE ClipTop;
LINESEG_TYPE ClipBottom;
LINESEG_TYPE ClipLeft;
LINESEG_TYPE ClipRight;
LINESEG_TYPE* pCompiledTree = NULL;
LINESEG_TYPE TempLineseg;
unsigned long long SelectionPairCount = 0;

/* Splitter selection skips a candidate whose whole segment an earlier
 * candidate of the same list had: same line, same count, and the
 * earlier one wins ties. The segments tried in the current call are
 * kept here, marked with the call's stamp. */
#define TRIED_TABLE_SIZE 2048 /* a power of two, over twice the longest list */

typedef struct TRIED_TAG {
    int startvertex;
    int endvertex;
    unsigned stamp;
} TRIED_TYPE;

static TRIED_TYPE TriedSegments[TRIED_TABLE_SIZE];
static unsigned TriedStamp = 0;

static void StartTriedSegments(void)
{
    TriedStamp++;
    if (TriedStamp == 0) {
        memset(TriedSegments, 0, sizeof TriedSegments);
        TriedStamp = 1;
    }
}

/* 1 when the segment of precord was tried already; marks it otherwise. */
static int SegmentTried(const LINESEG_TYPE* precord)
{
    unsigned h = ((unsigned)precord->startvertex * 2654435761u) ^ ((unsigned)precord->endvertex * 40503u);
    h &= TRIED_TABLE_SIZE - 1;
    while (TriedSegments[h].stamp == TriedStamp) {
        if (TriedSegments[h].startvertex == precord->startvertex && TriedSegments[h].endvertex == precord->endvertex)
            return 1;
        h = (h + 1) & (TRIED_TABLE_SIZE - 1);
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

static COUNTRECORD_TYPE CountRecords[MAX_NUM_LINESEGS];

static int CopyCountRecords(const LINESEG_TYPE* plineseghead)
{
    int n = 0;
    for (const LINESEG_TYPE* p = plineseghead; p != NULL && n < MAX_NUM_LINESEGS; p = p->pnextlineseg) {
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
    if (VisibleCompile && !ShowSingleStepTree(plineseghead, pminsplit, pCurrentTree))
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
    if (NumCompiledLinesegs >= MAX_NUM_LINESEGS) {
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
 * copy names the compiled slots of the same indices. */
static void CopyLoadedList(void)
{
    memcpy(pCompiledLinesegs, plineseglist, MAX_NUM_LINESEGS * sizeof(LINESEG_TYPE));
    for (int i = 0; i < MAX_NUM_LINESEGS && pCompiledLinesegs[i].pnextlineseg != NULL; i++)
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
    Compiling = 1;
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

/* The driver, with its menus, messages, repaint and waits */

static void SetMenuItem(UINT id, UINT state)
{
    EnableMenuItem(GetMenu(hwndApp), id, MF_BYCOMMAND | state);
}

/* The window was destroyed during the compile: release the surface and
 * end the program, with no repaint and no menu change. */
static void EndProgramFromCompile(void)
{
    CleanUpObjects();
    PostQuitMessage(0);
    HaltCompile = 0;
    Compiling = 0;
}

/* After a visible compile: the title asks for a key and the queue is
 * polled until a character key arrives or the window goes. */
static void FinalWait(void)
{
    MSG msg;
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_EXIT, MF_GRAYED);
    SetWindowTextA(hwndApp, "ORVANTIS - success - press a key");
    DoStep = 0;
    SingleStep = 1;
    while (DoStep == 0) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (ExitProgram)
                break;
        }
    }
    SingleStep = 0;
    if (ExitProgram)
        return;
    SetMenuItem(CMD_EXIT, MF_ENABLED);
    SetWindowTextA(hwndApp, szAppName);
}

static void RepaintWindow(void)
{
    HDC hdc = GetDC(hwndApp);
    AppPaint(hwndApp, hdc);
    ReleaseDC(hwndApp, hdc);
}

void CompileBSPTree(void)
{
    int succeeded;
    if (numlinesegs == 0) {
        DisplayMessageBox("Nothing to compile");
        return;
    }
    PrepareCompile();
    SetMenuItem(CMD_LOAD, MF_GRAYED);
    SetMenuItem(CMD_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_VISIBLE_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_SINGLE_STEP_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_SAVE, MF_GRAYED);
    pCompiledTree = RunSelection();
    succeeded = pCompiledTree != NULL;
    if (succeeded) {
        MoveRootToSlotZero(pCompiledTree);
        if (VisibleCompile)
            FinalWait();
        else
            ShowCompileSuccess();
    } else if (!ExitProgram) {
        ShowCompileFailure();
    }
    /* Also reached when the surface failed during a message box. */
    if (ExitProgram) {
        EndProgramFromCompile();
        return;
    }
    RepaintWindow();
    SetMenuItem(CMD_LOAD, MF_ENABLED);
    SetMenuItem(CMD_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_VISIBLE_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_SINGLE_STEP_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_GRAYED);
    /* Only a whole tree may be saved: a halt or an error leaves a
     * partial one in the pool. */
    SetMenuItem(CMD_SAVE, succeeded && !HaltCompile ? MF_ENABLED : MF_GRAYED);
    HaltCompile = 0;
    Compiling = 0;
}
