#include "src/model.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/scan.h"

/* The process-wide state of the whole system. */

/* The compile driver restores the title with it too, so it lives with
 * the state that the batch compiler links. */
const char szAppName[9] = "ORVANTIS";

int VertexPoolSize = MAX_NUM_VERTICES;
int LinesegPoolSize = MAX_NUM_LINESEGS;
int CompiledPoolSize = MAX_NUM_LINESEGS;

VERTEX_TYPE* pvertexlist = NULL;
LINESEG_TYPE* plineseglist = NULL;
LINESEG_TYPE* pCompiledLinesegs = NULL;

const char* StartLineFile = NULL;

int numvertices = 0;
int realnumvertices = 0;
int numlinesegs = 0;
int NumCompiledLinesegs = 0;

int lineListMinX = 0;
int lineListMaxX = 0;
int lineListMinY = 0;
int lineListMaxY = 0;

int ClipTopLeftVertex = 0;
int ClipTopRightVertex = 0;
int ClipBottomLeftVertex = 0;
int ClipBottomRightVertex = 0;

int Compiling = 0;
int HaltCompile = 0;
int ExitProgram = 0;
int VisibleCompile = 0;
int SingleStep = 0;
int DoStep = 1;

int (*pShowSingleStepTree)(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit,
                           LINESEG_TYPE* pCurrentTree) = NULL;

int CompileJobs = 1;
void (*pCompileProgress)(int placed, int records) = NULL;

HINSTANCE hInstApp = NULL;
HWND hwndApp = NULL;
HDC hdcDraw = NULL;
HBITMAP hbmDraw = NULL;
HBITMAP hbmOld = NULL;
int Width = 0;
int Height = 0;

int SmallIntegerModel = 0;
int ReadingLineFile = 0;
long LineFileLine = 0;

int FailPoolNumber = 0;

/* The reader's scanner, made with the pools and kept: in work memory,
 * which is mapped already, its 64 KB chunk takes no new stack, which the
 * kernel grows a page fault at a time. */
static SCANNER_TYPE* pReaderScanner = NULL;

/* Pool allocation */

static void* AllocatePool(int number, size_t count, size_t size)
{
    if (number == FailPoolNumber)
        return NULL;
    if (size != 0 && count > SIZE_MAX / size)
        return NULL;
    return AllocateWorkMemory(count * size);
}

int AllocatePools(void)
{
    pvertexlist = (VERTEX_TYPE*)AllocatePool(1, (size_t)VertexPoolSize, sizeof(VERTEX_TYPE));
    if (pvertexlist == NULL) {
        DisplayMessageBox("Couldn't get vertex storage memory");
        return 0;
    }
    plineseglist = (LINESEG_TYPE*)AllocatePool(2, (size_t)LinesegPoolSize, sizeof(LINESEG_TYPE));
    if (plineseglist != NULL && pReaderScanner == NULL)
        pReaderScanner = (SCANNER_TYPE*)AllocatePool(2, 1, sizeof(SCANNER_TYPE));
    if (plineseglist == NULL || pReaderScanner == NULL) {
        DisplayMessageBox("Couldn't get line segment storage memory");
        return 0;
    }
    pCompiledLinesegs = (LINESEG_TYPE*)AllocatePool(3, (size_t)CompiledPoolSize, sizeof(LINESEG_TYPE));
    if (pCompiledLinesegs == NULL || !AllocateSelectionWork(CompiledPoolSize)) {
        DisplayMessageBox("Couldn't get compiled line segment storage");
        return 0;
    }
    return 1;
}

int ResizeCompiledPool(int records)
{
    LINESEG_TYPE* pnew;
    if (records < LinesegPoolSize)
        records = LinesegPoolSize;
    pnew = (LINESEG_TYPE*)AllocateWorkMemory((size_t)records * sizeof(LINESEG_TYPE));
    if (pnew == NULL || !AllocateSelectionWork(records)) {
        FreeWorkMemory(pnew);
        DisplayMessageBox("Couldn't get compiled line segment storage");
        return 0;
    }
    FreeWorkMemory(pCompiledLinesegs);
    pCompiledLinesegs = pnew;
    CompiledPoolSize = records;
    NumCompiledLinesegs = 0;
    return 1;
}

int ReservePools(int vertices, int compiled)
{
    if (pvertexlist == NULL) {
        if (VertexPoolSize < vertices)
            VertexPoolSize = vertices;
        if (CompiledPoolSize < compiled)
            CompiledPoolSize = compiled;
        if (CompiledPoolSize < LinesegPoolSize)
            CompiledPoolSize = LinesegPoolSize;
        return AllocatePools();
    }
    if (VertexPoolSize < vertices) {
        VERTEX_TYPE* pnew = (VERTEX_TYPE*)AllocateWorkMemory((size_t)vertices * sizeof(VERTEX_TYPE));
        if (pnew == NULL) {
            DisplayMessageBox("Couldn't get vertex storage memory");
            return 0;
        }
        FreeWorkMemory(pvertexlist);
        pvertexlist = pnew;
        VertexPoolSize = vertices;
    }
    if (CompiledPoolSize < compiled)
        return ResizeCompiledPool(compiled);
    return 1;
}

/* The reader */

/* How reading one record ended */
enum {
    RECORD_READ,      /* the record counts, whatever it converted */
    RECORD_SECTION_END, /* input ended before it, or it is the end marker */
    RECORD_FAILED     /* its message was shown; the caller resets */
};

/* Shows a reader message with LineFileLine at the read position. */
static void ReaderMessage(const SCANNER_TYPE* pscan, const char* text)
{
    LineFileLine = pscan->line;
    DisplayMessageBox(text);
}

static int FitsModel(double v)
{
    return isfinite(v) && fabs(v) <= MODEL_MAX_MAGNITUDE;
}

static int FitsInt32(long long v)
{
    return v >= -2147483647LL - 1 && v <= 2147483647LL;
}

/* A read error ends the attempt wherever it happens. */
static int ReadErrorMessage(const SCANNER_TYPE* pscan)
{
    if (!pscan->readerror)
        return 0;
    ReaderMessage(pscan, "Failed to read input line file");
    return 1;
}

/* The fields of "%lg,%lg," up to the first that fails, into pvertex.
 * What the first conversion gave. */
static int ScanVertexFields(SCANNER_TYPE* pscan, VERTEX_TYPE* pvertex)
{
    double values[2];
    int got;
    if (ScanPlainRecord(pscan, "g,g,", values, NULL)) {
        pvertex->x = values[0];
        pvertex->y = values[1];
        return SCAN_CONVERTED;
    }
    got = ScanDouble(pscan, &pvertex->x);
    if (got == SCAN_CONVERTED && ScanLiteral(pscan, ',') == SCAN_CONVERTED &&
        ScanDouble(pscan, &pvertex->y) == SCAN_CONVERTED)
        ScanLiteral(pscan, ',');
    return got;
}

/* One vertex record straight into pvertex. */
static int ReadVertexRecord(SCANNER_TYPE* pscan, VERTEX_TYPE* pvertex)
{
    int got = ScanVertexFields(pscan, pvertex);
    if (ReadErrorMessage(pscan))
        return RECORD_FAILED;
    if (got == SCAN_INPUT_END)
        return RECORD_SECTION_END;
    if (pvertex->x == (double)END_MARKER)
        return RECORD_SECTION_END;
    if (!FitsModel(pvertex->x) || !FitsModel(pvertex->y)) {
        ReaderMessage(pscan, "Number out of range; emptying list");
        return RECORD_FAILED;
    }
    return RECORD_READ;
}

/* The integer fields of a segment record as read, before they are
 * known to fit the record. */
typedef struct SEGMENTFIELDS_TAG {
    long long startvertex;
    long long endvertex;
    long long color;
} SEGMENTFIELDS_TYPE;

/* The fields of "%d,%d, %lg,%lg, %d" up to the first that fails. The
 * integers land in pfields, the doubles straight in precord. */
static int ScanSegmentFields(SCANNER_TYPE* pscan, LINESEG_TYPE* precord, SEGMENTFIELDS_TYPE* pfields)
{
    double walls[2];
    long long integers[3];
    int got;
    if (ScanPlainRecord(pscan, "d,d, g,g, d", walls, integers)) {
        pfields->startvertex = integers[0];
        pfields->endvertex = integers[1];
        precord->walltop = walls[0];
        precord->wallbottom = walls[1];
        pfields->color = integers[2];
        return SCAN_CONVERTED;
    }
    got = ScanInteger(pscan, &pfields->startvertex);
    if (got != SCAN_CONVERTED)
        return got;
    if (ScanLiteral(pscan, ',') != SCAN_CONVERTED || ScanInteger(pscan, &pfields->endvertex) != SCAN_CONVERTED ||
        ScanLiteral(pscan, ',') != SCAN_CONVERTED)
        return got;
    ScanBlank(pscan);
    if (ScanDouble(pscan, &precord->walltop) != SCAN_CONVERTED || ScanLiteral(pscan, ',') != SCAN_CONVERTED ||
        ScanDouble(pscan, &precord->wallbottom) != SCAN_CONVERTED || ScanLiteral(pscan, ',') != SCAN_CONVERTED)
        return got;
    ScanBlank(pscan);
    ScanInteger(pscan, &pfields->color);
    return got;
}

static int SegmentFieldsFit(const LINESEG_TYPE* precord, const SEGMENTFIELDS_TYPE* pfields)
{
    return FitsInt32(pfields->startvertex) && FitsInt32(pfields->endvertex) && FitsInt32(pfields->color) &&
           FitsModel(precord->walltop) && FitsModel(precord->wallbottom);
}

/* Stores the integer fields that fit. An end marker stays in the record,
 * where a later load's partly read record can still meet it. */
static void StoreSegmentFields(LINESEG_TYPE* precord, const SEGMENTFIELDS_TYPE* pfields)
{
    if (FitsInt32(pfields->startvertex))
        precord->startvertex = (int)pfields->startvertex;
    if (FitsInt32(pfields->endvertex))
        precord->endvertex = (int)pfields->endvertex;
    if (FitsInt32(pfields->color))
        precord->color = (int)pfields->color;
}

/* One segment record straight into precord. Fields that were not
 * converted keep what the record held. */
static int ReadSegmentRecord(SCANNER_TYPE* pscan, LINESEG_TYPE* precord)
{
    SEGMENTFIELDS_TYPE fields = {precord->startvertex, precord->endvertex, precord->color};
    int got = ScanSegmentFields(pscan, precord, &fields);
    if (ReadErrorMessage(pscan))
        return RECORD_FAILED;
    if (got == SCAN_INPUT_END)
        return RECORD_SECTION_END;
    StoreSegmentFields(precord, &fields);
    if (fields.startvertex == END_MARKER)
        return RECORD_SECTION_END;
    if (!SegmentFieldsFit(precord, &fields)) {
        ReaderMessage(pscan, "Number out of range; emptying list");
        return RECORD_FAILED;
    }
    /* The tree file holds only the file's own vertices, so a segment may
     * not name a clip vertex either. */
    if (precord->startvertex < 0 || precord->startvertex >= realnumvertices || precord->endvertex < 0 ||
        precord->endvertex >= realnumvertices) {
        ReaderMessage(pscan, "Segment refers to a missing vertex; emptying list");
        return RECORD_FAILED;
    }
    return RECORD_READ;
}

/* A failed attempt empties both lists; nothing else is reset. */
static void EmptyLists(void)
{
    numvertices = 0;
    numlinesegs = 0;
}

void StartBounds(void)
{
    lineListMinX = lineListMinY = 2147483647;
    lineListMaxX = lineListMaxY = -2147483647 - 1;
}

void ExtendBounds(const VERTEX_TYPE* pvertex)
{
    if (pvertex->x < (double)lineListMinX)
        lineListMinX = (int)floor(pvertex->x);
    if (pvertex->x > (double)lineListMaxX)
        lineListMaxX = (int)ceil(pvertex->x);
    if (pvertex->y < (double)lineListMinY)
        lineListMinY = (int)floor(pvertex->y);
    if (pvertex->y > (double)lineListMaxY)
        lineListMaxY = (int)ceil(pvertex->y);
}

/* The vertex section with the bounds. 1 when it ended normally. */
static int ReadVertexSection(SCANNER_TYPE* pscan)
{
    numvertices = 0;
    StartBounds();
    for (;;) {
        int outcome = ReadVertexRecord(pscan, &pvertexlist[numvertices]);
        if (outcome == RECORD_SECTION_END)
            return 1;
        if (outcome == RECORD_FAILED) {
            EmptyLists();
            return 0;
        }
        ExtendBounds(&pvertexlist[numvertices]);
        numvertices++;
        if (numvertices > VertexPoolSize - 1) {
            ReaderMessage(pscan, "Too many vertices; emptying list");
            EmptyLists();
            return 0;
        }
    }
}

/* Appends one clip vertex; 0 when the pool overflows. */
static int AppendClipVertex(int* pindex, double x, double y)
{
    *pindex = numvertices;
    pvertexlist[numvertices].x = x;
    pvertexlist[numvertices].y = y;
    numvertices++;
    return numvertices <= VertexPoolSize - 1;
}

int PlaceClipVertices(void)
{
    /* The differences are taken in 64 bits: bounds of opposite sign can
     * lie further apart than an int holds. */
    long long dx = (long long)lineListMinX - lineListMaxX;
    long long dy = (long long)lineListMinY - lineListMaxY;
    double mx = (double)((long double)CLIP_MARGIN * (long double)(double)(dx < 0 ? -dx : dx));
    double my = (double)((long double)CLIP_MARGIN * (long double)(double)(dy < 0 ? -dy : dy));
    double left = (double)((long double)lineListMinX - mx);
    double right = (double)((long double)lineListMaxX + mx);
    double top = (double)((long double)lineListMinY - my);
    double bottom = (double)((long double)lineListMaxY + my);
    realnumvertices = numvertices;
    SmallIntegerModel = SmallIntegerVertices(realnumvertices);
    return AppendClipVertex(&ClipTopLeftVertex, left, top) && AppendClipVertex(&ClipTopRightVertex, right, top) &&
           AppendClipVertex(&ClipBottomLeftVertex, left, bottom) &&
           AppendClipVertex(&ClipBottomRightVertex, right, bottom);
}

/* The four clip vertices around the bounds. 1 when they fit. */
static int AppendClipVertices(const SCANNER_TYPE* pscan)
{
    if (PlaceClipVertices())
        return 1;
    ReaderMessage(pscan, "Too many vertices; emptying list");
    realnumvertices = 0;
    EmptyLists();
    return 0;
}

/* The segment section. 1 when it ended normally. */
static int ReadSegmentSection(SCANNER_TYPE* pscan)
{
    numlinesegs = 0;
    for (;;) {
        LINESEG_TYPE* precord = &plineseglist[numlinesegs];
        int outcome = ReadSegmentRecord(pscan, precord);
        if (outcome == RECORD_SECTION_END)
            return 1;
        if (outcome == RECORD_FAILED) {
            EmptyLists();
            return 0;
        }
        precord->pnextlineseg = &plineseglist[numlinesegs + 1];
        precord->tstart = 0.0;
        precord->tend = 1.0;
        numlinesegs++;
        if (numlinesegs > LinesegPoolSize - 1) {
            ReaderMessage(pscan, "Too many linesegs; emptying list");
            EmptyLists();
            return 0;
        }
    }
}

static int ReadSections(SCANNER_TYPE* pscan)
{
    if (!ReadVertexSection(pscan))
        return READ_FAILED;
    if (numvertices == 0) {
        ReaderMessage(pscan, "Vertex list is empty");
        numlinesegs = 0;
        return READ_FAILED;
    }
    if (!AppendClipVertices(pscan))
        return READ_FAILED;
    if (!ReadSegmentSection(pscan))
        return READ_FAILED;
    if (numlinesegs == 0) {
        ReaderMessage(pscan, "Lineseg list is empty");
        numvertices = 0;
        return READ_FAILED;
    }
    plineseglist[numlinesegs - 1].pnextlineseg = NULL;
    return READ_LOADED;
}

int ReadLineList(FILE* infile)
{
    int outcome;
    StartScanner(pReaderScanner, infile);
    SmallIntegerModel = 0;
    ReadingLineFile = 1;
    outcome = ReadSections(pReaderScanner);
    ReadingLineFile = 0;
    return outcome;
}

/* Counting records */

static long CountVertexRecords(SCANNER_TYPE* pscan)
{
    long count = 0;
    for (;;) {
        VERTEX_TYPE vertex = {0.0, 0.0};
        long before = ScanPosition(pscan);
        int got = ScanVertexFields(pscan, &vertex);
        if (pscan->readerror || got == SCAN_INPUT_END || vertex.x == (double)END_MARKER || ScanPosition(pscan) == before)
            return count;
        count++;
    }
}

static long CountSegmentRecords(SCANNER_TYPE* pscan)
{
    long count = 0;
    for (;;) {
        LINESEG_TYPE record;
        SEGMENTFIELDS_TYPE fields = {0, 0, 0};
        long before = ScanPosition(pscan);
        int got;
        memset(&record, 0, sizeof record);
        got = ScanSegmentFields(pscan, &record, &fields);
        if (pscan->readerror || got == SCAN_INPUT_END || fields.startvertex == END_MARKER || ScanPosition(pscan) == before)
            return count;
        count++;
    }
}

void CountLineListRecords(FILE* infile, long* pvertices, long* psegments)
{
    SCANNER_TYPE scan;
    StartScanner(&scan, infile);
    *pvertices = CountVertexRecords(&scan);
    *psegments = scan.readerror ? 0 : CountSegmentRecords(&scan);
}
