#include "src/compiler.h"

#include <string.h>

#include "src/linetest.h"
#include "src/model.h"
#include "src/selection.h"

LINESEG_TYPE ClipTop;
LINESEG_TYPE ClipBottom;
LINESEG_TYPE ClipLeft;
LINESEG_TYPE ClipRight;
LINESEG_TYPE* pCompiledTree = NULL;
LINESEG_TYPE TempLineseg;
int NodesPlaced = 0;
unsigned long long SelectionPairCount = 0;

/* Selection */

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

/* One side of a partition: its list and how many records it holds. */
typedef struct SIDELIST_TAG {
    LINESEG_TYPE* phead;
    int count;
} SIDELIST_TYPE;

static void PushLineseg(SIDELIST_TYPE* pside, LINESEG_TYPE* precord)
{
    precord->pnextlineseg = pside->phead;
    pside->phead = precord;
    pside->count++;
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

/* Sorts a record that the shortcut below does not into the front or
 * back list, indexed by SIDE_FRONT and SIDE_BACK, splitting it when the
 * splitter's line crosses it. 0 when the pool is full. */
static int PartitionPiece(LINESEG_TYPE* prootline, const SPLITLINE_TYPE* pline, LINESEG_TYPE* pcurrentline,
                          int position, SIDELIST_TYPE* psides)
{
    LINETEST_TYPE test;
    TestAgainstLine(pline, pcurrentline, &test);
    if (LineSplitsPiece(&test, pcurrentline)) {
        LINESEG_TYPE* psplitline = SplitLineseg(pcurrentline, CrossingParameter(&test));
        if (psplitline == NULL)
            return 0;
        NoteSplit(position);
        if (test.numer < 0) {
            PushLineseg(&psides[SIDE_FRONT], pcurrentline);
            PushLineseg(&psides[SIDE_BACK], psplitline);
        } else {
            PushLineseg(&psides[SIDE_FRONT], psplitline);
            PushLineseg(&psides[SIDE_BACK], pcurrentline);
        }
        return 1;
    }
    PushLineseg(&psides[SideOfPiece(prootline, &test, pcurrentline)], pcurrentline);
    return 1;
}

/* Sorts the records of the list but the splitter into psides, in list
 * order. A whole segment of file vertices that a small line does not
 * cut takes its side from its ends' side values, without the full
 * test. What that shortcut reads is copied into locals that no call
 * sees, since each store into a record would otherwise have the
 * compiler read the globals and the line again. 0 when the pool is
 * full. */
static int PartitionList(LINESEG_TYPE* plineseghead, LINESEG_TYPE* prootline, const SPLITLINE_TYPE* pline,
                         SIDELIST_TYPE* psides)
{
    const SPLITLINE_TYPE line = *pline;
    const VERTEX_TYPE* const vertices = pvertexlist;
    const int filevertices = realnumvertices;
    unsigned long long shortcuts = 0;
    int position = 0, fits = 1;
    LINESEG_TYPE *pcurrentline, *pnextlineseg;
    for (pcurrentline = plineseghead; pcurrentline != NULL && fits; pcurrentline = pnextlineseg, position++) {
        int side = -1;
        pnextlineseg = pcurrentline->pnextlineseg;
        if (pcurrentline == prootline)
            continue;
        if (line.small && pcurrentline->tstart == 0.0 && pcurrentline->tend == 1.0 &&
            NamesVerticesBelow(pcurrentline, filevertices)) {
            const VERTEX_TYPE* p = &vertices[pcurrentline->startvertex];
            const VERTEX_TYPE* q = &vertices[pcurrentline->endvertex];
            side = SideOfSmallSegment(SmallSideValue(&line, p->x, p->y), SmallSideValue(&line, q->x, q->y));
            /* A record cut here is counted by the full test that cuts it. */
            shortcuts += side >= 0;
        }
        if (side >= 0)
            PushLineseg(&psides[side], pcurrentline);
        else
            fits = PartitionPiece(prootline, pline, pcurrentline, position, psides);
    }
    LineTestCount += shortcuts;
    return fits;
}

LINESEG_TYPE* BuildBSPTree(LINESEG_TYPE* plineseghead, LINESEG_TYPE* prootline, LINESEG_TYPE* pCurrentTree)
{
    SIDELIST_TYPE sides[2] = {{NULL, 0}, {NULL, 0}};
    const SIDELIST_TYPE* pfront = &sides[SIDE_FRONT];
    const SIDELIST_TYPE* pback = &sides[SIDE_BACK];
    SPLITLINE_TYPE line;
    SplitterLine(prootline, &line);
    if (!PartitionList(plineseghead, prootline, &line, sides))
        return NULL;
    NotePartition(prootline, pfront->count <= pback->count ? pfront->phead : pback->phead);
    if (pfront->phead == NULL)
        prootline->pfronttree = NULL;
    else if (SelectBSPTree(pfront->phead, pCurrentTree, &prootline->pfronttree) == NULL)
        return NULL;
    if (pback->phead == NULL)
        prootline->pbacktree = NULL;
    else if (SelectBSPTree(pback->phead, pCurrentTree, &prootline->pbacktree) == NULL)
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
