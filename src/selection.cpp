/* Splitter selection.
 *
 * A candidate's count over a list depends only on the candidate's whole
 * segment and on the list, and its line can split a piece only where it
 * crosses the piece's whole segment strictly between the segment's ends
 * (0 < t < 1), at the same t for every piece of that segment. So the
 * first time a piece is a candidate it collects its list of crossings:
 * the segments of the list whose pieces its line splits. An entry for
 * which no piece of a later list contains t cannot count in any list
 * below that one, since those hold only parts of its pieces: the
 * candidate drops it, and a losing candidate usually stops after its
 * first entry or two. A list holds at most ListCapacity entries. The
 * walk of the hierarchy that collects it goes in one order, stops once
 * the count asked for is reached and it has taken in as many entries
 * as FirstEntries gives, and goes on from where it stopped when a later
 * count needs more, into the room that dead entries left; a list cut in
 * the walk of a short list is collected again, from the list at hand.
 *
 * Most lists are the longer part of their parent, and most counts hold
 * there still: an entry found to split a piece is marked counted and
 * linked into its segment's chain, and partitioning drops, through the
 * chains, only the counts whose crossing lay in a piece that left the
 * list. So a candidate that lost in the parent usually loses again at
 * no cost. Lists of up to 512 records are walked, four segments at a
 * time in AVX2 or two in SSE2; longer ones through the hierarchy; the
 * shortest are counted in full. The result is the same, to the bit, as
 * counting every record of the list.
 *
 *   Work arrays
 *   Segments of the compile
 *   Bounding-volume hierarchy over the segments
 *   The list being chosen from
 *   Lists of crossings
 *   Counts carried from list to list
 *   Counting a candidate
 *   Choosing
 *   Worker threads
 *   ChooseSplitter
 */
#include "src/selection.h"

#include <atomic>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define STRADDLE_AVX2 1
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
/* A C header: clang's C++ does not know C's name for bool. */
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define GLIBC_CPU_FEATURES 1
#endif
#endif

#ifndef _WIN32
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#endif

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"

int CrossingsPerRecord = 64;
int FirstCrossings = 4;
int ShortListFirstCrossings = 2;
int WalkFourAtATime = 1;
int SortHierarchy = 1;
int CountedLinksPerRecord = 40;
int ParallelListLength = 512;
int ParallelWork = 4000000;
unsigned long long SelectionLineTests = 0;
unsigned long long SelectionEntryChecks = 0;

/* Work arrays */

/* One segment of the compile: the start and end vertex that some loaded
 * record names. Its pieces share its line. 64 bytes, one cache line, for
 * the walks that test segments at random. */
typedef struct SEGMENT_TAG {
    SPLITLINE_TYPE line;   /* the segment as a splitter, from its start point */
    double qx, qy;         /* its end point */
    double cull;           /* a box whose side values all lie beyond this holds no crossing */
} SEGMENT_TYPE;

/* Where a segment stands in the list being chosen from. */
typedef struct INLIST_TAG {
    unsigned stamp;        /* ListStamp while a piece of the segment is in the list */
    int head;              /* that piece's slot; ~slot when the list holds more pieces of it */
    double tstart, tend;   /* that piece's range */
} INLIST_TYPE;

/* What selection knows of the record in one slot of the compiled pool.
 * Gathering a list reads the first six fields of each of its records,
 * so they come first, most often within one cache line. */
typedef struct PIECE_TAG {
    unsigned generation;   /* Generation when this was set */
    int startvertex;       /* the record's segment when this was set */
    int endvertex;
    int segment;           /* index in Segments, or -1 */
    int next;              /* another piece of the same segment in the list, or -1 */
    int counted;           /* entries of the list of crossings counted, each splitting one
                              piece of the list: the first ones, ENTRY_COUNTED set, linked
                              into their segment's chain */
    int begin;             /* its list of crossings in Crossings, ListCapacity entries of room;
                              or LIST_NONE, LIST_NO_ROOM */
    int live;              /* entries of the list not yet found dead */
    int resume;            /* the first position in BvhOrder whose crossings the list has not
                              taken in: NumSegments when it is whole, RESUME_NONE when it was
                              cut in list order */
    int pending;           /* entries that a worker thread counted, ENTRY_PENDING set */
    unsigned countstamp;   /* ListStamp when the two below were found */
    int least;             /* the count over the list is at least this */
    int exact;             /* it is this */
} PIECE_TYPE;

/* The candidates whose counts took in an entry for a segment, in the
 * segment's chain: when its pieces change, their counts are dropped.
 * A link, one candidate in a node of the chain, is live while the
 * candidate's entry for the segment is counted; once the candidate
 * drops its counts, it waits in the chain, dead, to be given back. A
 * candidate's list holds a segment once, so a dead link and a live one
 * of the same candidate in a chain drop one count. A node holds several
 * links, so that a walk of a chain meets a miss a node, not a link; the
 * links of a node come first, -1 after them. */
#define LINKS_PER_NODE 7
typedef struct COUNTEDBY_TAG {
    int slot[LINKS_PER_NODE]; /* the candidates, each of which split one piece of the segment */
    int next;              /* further down the chain, -1 at its end; next node given back */
} COUNTEDBY_TYPE;

enum { LIST_NONE = -1, LIST_NO_ROOM = -2 };

/* A list cut in the walk of a short list, which goes in list order: it
 * is collected afresh when it runs out. */
#define RESUME_NONE (-1)

/* Worker threads do not link: an entry a thread counts is marked, and
 * linked when the round is over. Segments stay far below it. */
#define ENTRY_PENDING 0x40000000
#define ENTRY_COUNTED INT_MIN

/* One record of the list being chosen from, in list order. */
typedef struct LISTRECORD_TAG {
    LINESEG_TYPE* precord;
    double tend;           /* the record's tend when chosen from: partitioning changes it when it splits */
} LISTRECORD_TYPE;

/* ListLeast of a record that is no candidate: an earlier record of the
 * list has the same segment. Above every limit of a count. */
#define LEAST_NONE INT_MAX

/* The hash table from start and end vertex to segment, emptied for
 * each compile: segment -1 marks a free key. */
typedef struct SEGMENTKEY_TAG {
    int startvertex;
    int endvertex;
    int segment;
} SEGMENTKEY_TYPE;

/* A node of the hierarchy: the box of its segments, widened to floats
 * (half the size of doubles, and a larger box only culls less); a leaf
 * when count is not 0 (BvhOrder[first] on), else its children are the
 * next node and node first. */
typedef struct BVHNODE_TAG {
    float minx, miny, maxx, maxy;
    int first;
    int count;
    int end;               /* one past the last position in BvhOrder of its segments */
} BVHNODE_TYPE;

/* What one thread needs to count candidates, a cache line of its own so
 * that threads do not fight over each other's counters. */
typedef struct alignas(64) WORKER_TAG {
    int* pscratch;         /* a list of crossings being collected, then their counts */
    int scratchsize;
    unsigned long long linetests;
    unsigned long long entrychecks;
} WORKER_TYPE;

#define MAX_JOBS 256


static int WorkRecords = 0;
static int ListCapacity = 0;     /* CrossingsPerRecord when the work arrays were made */
static SEGMENT_TYPE* Segments = NULL;
static INLIST_TYPE* InList = NULL;
static PIECE_TYPE* Pieces = NULL;
static LISTRECORD_TYPE* ListRecords = NULL;
/* For each record of ListRecords, its count over the list is at least
 * this. Apart, since every level of the choice reads it all. */
static int* ListLeast = NULL;
static SEGMENTKEY_TYPE* SegmentKeys = NULL;
static unsigned SegmentKeySize = 0; /* a power of two, over twice the loaded records */
static BVHNODE_TYPE* BvhNodes = NULL;
static int* BvhOrder = NULL;
/* While the hierarchy is built, in a block of its own: the segments as
 * keys of their centres (CentreKey), in the order of x and of y within
 * each node's range; room for as many; and the side of the split each
 * segment went to. */
static unsigned long long *BvhKeysX = NULL, *BvhKeysY = NULL, *BvhSpare = NULL;
static unsigned char* BvhRight = NULL;
/* For each position in BvhOrder, its segment's end points as floats,
 * exact for a SmallIntegerModel, which alone reads them. */
static float *BvhPX = NULL, *BvhPY = NULL, *BvhQX = NULL, *BvhQY = NULL;
static void* ZeroedWork = NULL;     /* the arrays that start as zeros, in one block */
static int* Crossings = NULL;       /* ListCapacity entries for every slot */
static int* CountedByHead = NULL;   /* a chain for every segment, -1 for none */
static unsigned char* HeadLinks = NULL; /* links in the first node of each chain */
static COUNTEDBY_TYPE* CountedBy = NULL;
static int CountedByCapacity = 0;  /* nodes */
static int CountedByUsed = 0;       /* nodes ever handed out in the compile */
static int FreeCountedBy = -1;      /* nodes given back, through next */
static int ThreadsCounting = 0;  /* worker threads count beside the calling one */
static long long CrossingCapacity = 0;
static std::atomic<long long> CrossingsUsed(0);
static int FreeCrossings = -1;      /* room given back, through its first entry */
static WORKER_TYPE Workers[MAX_JOBS];

static int NumSegments = 0;
static int NumBvhNodes = 0;
static unsigned Generation = 0;  /* one per compile; 0 when none started */
static unsigned ListStamp = 0;   /* one per list chosen from */
static int SeenSlots = 0;        /* slots below it were there at the last call, or registered */
static int* SplitPositions = NULL; /* where the last partition split the list, in list order */
static int NumSplitPositions = 0;
static int ListLength = 0;       /* records in ListRecords */
static double ListMinX, ListMinY, ListMaxX, ListMaxY; /* the box of the list's whole segments */
static int ListKnown = 0;        /* ListRecords holds the list of the last call of this compile */
static int ListLeastCount = 0;   /* no candidate of the list has fewer splits */
static int WalkQuads = 0;        /* this compile walks short lists four segments at a time */

/* A short list is cheaper to walk than the hierarchy of the whole
 * compile; its segments in list order, as points, for the walk. */
#define LIST_WALK_LENGTH 512
static int NumListSegments = 0;
static int* ListSegments = NULL;   /* LIST_WALK_LENGTH each, in the work arrays */
static double *ListPX = NULL, *ListPY = NULL, *ListQX = NULL, *ListQY = NULL;

static void FreeSelectionWork(void)
{
    FreeWorkMemory(ZeroedWork);
    FreeWorkMemory(Crossings);
    FreeWorkMemory(CountedBy);
    ZeroedWork = NULL;
    CountedByHead = NULL;
    CountedBy = NULL;
    Segments = NULL;
    InList = NULL;
    Pieces = NULL;
    ListRecords = NULL;
    ListLeast = NULL;
    SplitPositions = NULL;
    HeadLinks = NULL;
    SegmentKeys = NULL;
    BvhNodes = NULL;
    BvhOrder = NULL;
    BvhPX = BvhPY = BvhQX = BvhQY = NULL;
    ListSegments = NULL;
    ListPX = ListPY = ListQX = ListQY = NULL;
    Crossings = NULL;
    WorkRecords = 0;
}

/* Room for a list of crossings being collected. */
static int ReserveScratch(WORKER_TYPE* pw, int entries)
{
    int* pscratch;
    if (pw->scratchsize >= entries && pw->pscratch != NULL)
        return 1;
    pscratch = (int*)malloc((size_t)(entries > 0 ? entries : 1) * sizeof(int));
    if (pscratch == NULL)
        return 0;
    free(pw->pscratch);
    pw->pscratch = pscratch;
    pw->scratchsize = entries;
    return 1;
}

int AllocateSelectionWork(int records)
{
    unsigned size = 1;
    int capacity = CrossingsPerRecord > 0 ? CrossingsPerRecord : 0;
    long long entries = (long long)records * capacity;
    long long links = (long long)records * (CountedLinksPerRecord > 0 ? CountedLinksPerRecord : 0) / LINKS_PER_NODE;
    /* Segments come from loaded records only. */
    int keys = records < LinesegPoolSize ? records : LinesegPoolSize;
    while (size < 2u * (unsigned)keys)
        size *= 2;
    /* One block, so that it is large enough to be mapped afresh: then,
     * as with Crossings and CountedBy, a compile touches only the pages
     * it uses. */
    size_t at = 0;
    size_t offsets[14];
    const size_t sizes[14] = {(size_t)records * sizeof(SEGMENT_TYPE),    (size_t)records * sizeof(INLIST_TYPE),
                             (size_t)records * sizeof(PIECE_TYPE),      (size_t)records * sizeof(LISTRECORD_TYPE),
                             size * sizeof(SEGMENTKEY_TYPE),            2 * (size_t)records * sizeof(BVHNODE_TYPE),
                             (size_t)records * sizeof(int),             (size_t)records * sizeof(int),
                             (size_t)records * sizeof(int),             (size_t)records * sizeof(int),
                             (size_t)records,                           4 * (size_t)records * sizeof(float),
                             LIST_WALK_LENGTH * sizeof(int),            4 * LIST_WALK_LENGTH * sizeof(double)};
    for (int i = 0; i < 14; i++) {
        offsets[i] = at;
        at += (sizes[i] + 63) / 64 * 64;
    }
    /* The new blocks are had before the old ones go back: a C library
     * that serves large blocks from the heap once one of that size was
     * freed would fill them with zeros there, touching every page. */
    void* pzeroed = AllocateWorkMemory(at + 64);
    int* pcrossings = (int*)AllocateWorkMemory((size_t)(entries > 0 ? entries : 1) * sizeof(int));
    COUNTEDBY_TYPE* pcountedby =
        (COUNTEDBY_TYPE*)AllocateWorkMemory((size_t)(links > 0 ? links : 1) * sizeof(COUNTEDBY_TYPE));
    FreeSelectionWork();
    Generation = 0;
    ZeroedWork = pzeroed;
    Crossings = pcrossings;
    CountedBy = pcountedby;
    /* Aligned to 64 bytes, so that a segment takes one cache line. */
    if (ZeroedWork != NULL) {
        char* pbase = (char*)(((uintptr_t)ZeroedWork + 63) & ~(uintptr_t)63);
        Segments = (SEGMENT_TYPE*)(pbase + offsets[0]);
        InList = (INLIST_TYPE*)(pbase + offsets[1]);
        Pieces = (PIECE_TYPE*)(pbase + offsets[2]);
        ListRecords = (LISTRECORD_TYPE*)(pbase + offsets[3]);
        SegmentKeys = (SEGMENTKEY_TYPE*)(pbase + offsets[4]);
        BvhNodes = (BVHNODE_TYPE*)(pbase + offsets[5]);
        BvhOrder = (int*)(pbase + offsets[6]);
        CountedByHead = (int*)(pbase + offsets[7]);
        ListLeast = (int*)(pbase + offsets[8]);
        SplitPositions = (int*)(pbase + offsets[9]);
        HeadLinks = (unsigned char*)(pbase + offsets[10]);
        BvhPX = (float*)(pbase + offsets[11]);
        BvhPY = BvhPX + records;
        BvhQX = BvhPY + records;
        BvhQY = BvhQX + records;
        ListSegments = (int*)(pbase + offsets[12]);
        ListPX = (double*)(pbase + offsets[13]);
        ListPY = ListPX + LIST_WALK_LENGTH;
        ListQX = ListPY + LIST_WALK_LENGTH;
        ListQY = ListQX + LIST_WALK_LENGTH;
    }
    if (entries > INT_MAX || links > INT_MAX || ZeroedWork == NULL || Crossings == NULL || CountedBy == NULL ||
        !ReserveScratch(&Workers[0], 2 * capacity)) {
        FreeSelectionWork();
        return 0;
    }
    WorkRecords = records;
    ListCapacity = capacity;
    SegmentKeySize = size;
    CrossingCapacity = entries;
    CountedByCapacity = (int)links;
    ListStamp = 0;
    return 1;
}

/* Fresh blocks, which the system maps on first touch. */
int ReleaseSelectionWork(void)
{
    return AllocateSelectionWork(WorkRecords);
}

/* Segments of the compile */

static double Least(double a, double b)
{
    return b < a ? b : a;
}

static double Greatest(double a, double b)
{
    return b > a ? b : a;
}

static unsigned HashVertices(int startvertex, int endvertex)
{
    return ((unsigned)startvertex * 2654435761u) ^ ((unsigned)endvertex * 40503u);
}

/* The segment from startvertex to endvertex of precord, or -1. With
 * create, a new one when there is none. */
static int FindSegment(const LINESEG_TYPE* precord, int create)
{
    unsigned h = HashVertices(precord->startvertex, precord->endvertex) & (SegmentKeySize - 1);
    SEGMENTKEY_TYPE* pkey;
    while ((pkey = &SegmentKeys[h])->segment >= 0) {
        if (pkey->startvertex == precord->startvertex && pkey->endvertex == precord->endvertex)
            return pkey->segment;
        h = (h + 1) & (SegmentKeySize - 1);
    }
    /* A table past half full would slow down; the records it does not
     * take are counted over their lists. */
    if (!create || (unsigned)NumSegments >= SegmentKeySize / 2)
        return -1;
    pkey->startvertex = precord->startvertex;
    pkey->endvertex = precord->endvertex;
    pkey->segment = NumSegments;
    return NumSegments++;
}

/* The largest magnitude of a file vertex's coordinate. */
static double LargestCoordinate(void)
{
    double largest = 0.0;
    for (int i = 0; i < realnumvertices; i++)
        largest = Greatest(largest, Greatest(fabs(pvertexlist[i].x), fabs(pvertexlist[i].y)));
    return largest;
}

/* How far beyond zero the side values of a box's corners must lie for
 * no segment in the box to cross the line with 0 < t < 1, as the line
 * test computes t. Of small whole numbers every value is exact, and
 * side values of one sign, zero included, make t 0, 1 or beyond; hence
 * -0.5 (a whole side value above it is not negative). Otherwise the
 * corner side values computed in double, and numer and denom of a
 * segment in the box, are each off by less than 2^-50 of R * (|nx| +
 * |ny|) (R the largest coordinate), plus subnormal rounding; with both
 * ends' side values beyond the sum of the last two bounds, numer and
 * denom make t <= 0 or t >= 1. The margin is 2^-45 of it. */
static double CullMargin(const SPLITLINE_TYPE* pline, double largest)
{
    if (pline->small)
        return -0.5;
    return ldexp(largest * (fabs(pline->nx) + fabs(pline->ny)), -45) + ldexp(1.0, -1020);
}

static void AddSegment(const LINESEG_TYPE* precord, double largest)
{
    int segment = NumSegments;
    SEGMENT_TYPE* ps;
    if (FindSegment(precord, 1) != segment)
        return;
    ps = &Segments[segment];
    SplitterLine(precord, &ps->line);
    ps->qx = pvertexlist[precord->endvertex].x;
    ps->qy = pvertexlist[precord->endvertex].y;
    ps->cull = CullMargin(&ps->line, largest);
}

static void RegisterPiece(int slot, const LINESEG_TYPE* precord, int segment)
{
    PIECE_TYPE* pp = &Pieces[slot];
    pp->generation = Generation;
    pp->startvertex = precord->startvertex;
    pp->endvertex = precord->endvertex;
    pp->segment = segment;
    pp->begin = LIST_NONE;
    pp->live = 0;
    pp->resume = RESUME_NONE;
    pp->next = -1;
    pp->counted = pp->pending = 0;
    pp->countstamp = 0;
}

static void BuildBvh(void);
static int RunsAvx2(void);

/* A new compile: the segments of the loaded records in the compiled
 * pool, their hierarchy, and no list of crossings yet. */
static void StartSelection(void)
{
    double largest = LargestCoordinate();
    Generation++;
    if (Generation == 0) {
        for (int i = 0; i < WorkRecords; i++)
            Pieces[i].generation = 0;
        Generation = 1;
    }
    memset(SegmentKeys, 0xff, SegmentKeySize * sizeof(SEGMENTKEY_TYPE));
    NumSegments = 0;
    for (int k = 0; k < numlinesegs && k < WorkRecords; k++) {
        const LINESEG_TYPE* precord = &pCompiledLinesegs[k];
        if (NamesFileVertices(precord)) {
            AddSegment(precord, largest);
            RegisterPiece(k, precord, FindSegment(precord, 0));
        } else {
            RegisterPiece(k, precord, -1);
        }
    }
    BuildBvh();
    WalkQuads = WalkFourAtATime && RunsAvx2();
    memset(CountedByHead, 0xff, (size_t)NumSegments * sizeof(int));
    CountedByUsed = 0;
    FreeCountedBy = -1;
    CrossingsUsed.store(0);
    FreeCrossings = -1;
    SeenSlots = NumCompiledLinesegs;
    NumSplitPositions = 0;
    ListKnown = 0;
}

/* Bounding-volume hierarchy over the segments */

/* Segments a leaf holds at most. A leaf's segments are tested two at a
 * time from their floats, so larger leaves cost little and keep the
 * hierarchy small: 16 took 2 to 5% fewer instructions than 4 on the
 * Freedoom maps and the room lists, and a little fewer than 8 or 32. */
#define BVH_LEAF 16
#define BVH_STACK 64

/* A key that orders as the float nearest d does, with the segment below
 * it: a node is split at the median of its keys. */
static unsigned long long CentreKey(double d, int segment)
{
    float f = (float)d;
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return ((unsigned long long)bits << 32) | (unsigned)segment;
}

static int KeySegment(unsigned long long key)
{
    return (int)(key & 0xffffffffu);
}

/* The centre, as the float that the key orders by. */
static double KeyCentre(unsigned long long key)
{
    uint32_t bits = (uint32_t)(key >> 32);
    float f;
    bits = (bits & 0x80000000u) ? bits & 0x7fffffffu : ~bits;
    memcpy(&f, &bits, sizeof f);
    return f;
}

/* The float nearest below or above d, which the model keeps within a
 * float's range. */
static float FloatBelow(double d)
{
    float f = (float)d;
    return (double)f > d ? nextafterf(f, -INFINITY) : f;
}

static float FloatAbove(double d)
{
    float f = (float)d;
    return (double)f < d ? nextafterf(f, INFINITY) : f;
}

static void BoxOfSegments(BVHNODE_TYPE* pn, int first, int count)
{
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    for (int i = first; i < first + count; i++) {
        const SEGMENT_TYPE* ps = &Segments[BvhOrder[i]];
        minx = Least(minx, Least(ps->line.sx, ps->qx));
        maxx = Greatest(maxx, Greatest(ps->line.sx, ps->qx));
        miny = Least(miny, Least(ps->line.sy, ps->qy));
        maxy = Greatest(maxy, Greatest(ps->line.sy, ps->qy));
    }
    pn->minx = FloatBelow(minx);
    pn->miny = FloatBelow(miny);
    pn->maxx = FloatAbove(maxx);
    pn->maxy = FloatAbove(maxy);
}

/* A node's box holds its children's, which round outward the same way. */
static void BoxOfChildren(BVHNODE_TYPE* pn, const BVHNODE_TYPE* pleft, const BVHNODE_TYPE* pright)
{
    pn->minx = pleft->minx < pright->minx ? pleft->minx : pright->minx;
    pn->miny = pleft->miny < pright->miny ? pleft->miny : pright->miny;
    pn->maxx = pleft->maxx > pright->maxx ? pleft->maxx : pright->maxx;
    pn->maxy = pleft->maxy > pright->maxy ? pleft->maxy : pright->maxy;
}

/* Sorts n keys by their upper halves, equal ones kept in their order:
 * a byte at a time, each pass into the other array and back. */
static void SortKeys(unsigned long long* keys, unsigned long long* spare, int n)
{
    for (int shift = 32; shift < 64; shift += 8) {
        int starts[257] = {0};
        unsigned long long* swap;
        for (int i = 0; i < n; i++)
            starts[((keys[i] >> shift) & 0xff) + 1]++;
        for (int b = 0; b < 256; b++)
            starts[b + 1] += starts[b];
        for (int i = 0; i < n; i++)
            spare[starts[(keys[i] >> shift) & 0xff]++] = keys[i];
        swap = keys;
        keys = spare;
        spare = swap;
    }
}

/* Puts the keys of the range whose segments went left before those that
 * went right, each in the order they had: the left ones in place, the
 * right ones through BvhSpare, every key written both ways so that no
 * branch waits on the side. */
static void SplitKeys(unsigned long long* keys, int first, int count)
{
    int left = first, right = 0;
    for (int i = first; i < first + count; i++) {
        unsigned long long key = keys[i];
        int goesright = BvhRight[KeySegment(key)];
        keys[left] = key;
        BvhSpare[right] = key;
        left += 1 - goesright;
        right += goesright;
    }
    memcpy(keys + left, BvhSpare, (size_t)right * sizeof *keys);
}

/* Splits the node's range at half: its half of lesser centres on the
 * axis where they spread wider, whose keys are in order already. */
static void SplitAtMedian(int first, int count, int half)
{
    int last = first + count - 1;
    int alongx = KeyCentre(BvhKeysX[last]) - KeyCentre(BvhKeysX[first]) >=
                 KeyCentre(BvhKeysY[last]) - KeyCentre(BvhKeysY[first]);
    const unsigned long long* psplit = alongx ? BvhKeysX : BvhKeysY;
    for (int i = first; i < first + count; i++)
        BvhRight[KeySegment(psplit[i])] = i >= first + half;
    SplitKeys(alongx ? BvhKeysY : BvhKeysX, first, count);
}

/* A node's halves split at the median of the centres, so that the depth
 * stays within log2 of the segments; without the keys, at the middle of
 * BvhOrder as it is, which culls less. */
static int BuildBvhNode(int first, int count)
{
    int node = NumBvhNodes++;
    BVHNODE_TYPE* pn = &BvhNodes[node];
    int half = count / 2;
    pn->end = first + count;
    if (count <= BVH_LEAF) {
        if (BvhKeysX != NULL)
            for (int i = first; i < first + count; i++)
                BvhOrder[i] = KeySegment(BvhKeysX[i]);
        BoxOfSegments(pn, first, count);
        pn->first = first;
        pn->count = count;
        return node;
    }
    if (BvhKeysX != NULL)
        SplitAtMedian(first, count, half);
    int left = BuildBvhNode(first, half);
    int right = BuildBvhNode(first + half, count - half);
    pn = &BvhNodes[node];
    BoxOfChildren(pn, &BvhNodes[left], &BvhNodes[right]);
    pn->first = right;
    pn->count = 0;
    return node;
}

/* The keys in a block that goes back once the hierarchy is built, so
 * that it adds nothing to the peak of a large compile; NULL when there
 * is no memory for it. */
static void* SortedKeys(void)
{
    size_t n = (size_t)NumSegments;
    void* pblock = SortHierarchy ? AllocateWorkMemory(n * (3 * sizeof(unsigned long long) + 1)) : NULL;
    if (pblock == NULL)
        return NULL;
    BvhKeysX = (unsigned long long*)pblock;
    BvhKeysY = BvhKeysX + n;
    BvhSpare = BvhKeysY + n;
    BvhRight = (unsigned char*)(BvhSpare + n);
    for (int i = 0; i < NumSegments; i++) {
        const SEGMENT_TYPE* ps = &Segments[i];
        BvhKeysX[i] = CentreKey(ps->line.sx + ps->qx, i);
        BvhKeysY[i] = CentreKey(ps->line.sy + ps->qy, i);
    }
    SortKeys(BvhKeysX, BvhSpare, NumSegments);
    SortKeys(BvhKeysY, BvhSpare, NumSegments);
    return pblock;
}

static void BuildBvh(void)
{
    void* pkeys = SortedKeys();
    NumBvhNodes = 0;
    /* With the keys, each leaf takes its order from them. */
    if (pkeys == NULL)
        for (int i = 0; i < NumSegments; i++)
            BvhOrder[i] = i;
    if (NumSegments > 0)
        BuildBvhNode(0, NumSegments);
    FreeWorkMemory(pkeys);
    BvhKeysX = BvhKeysY = BvhSpare = NULL;
    BvhRight = NULL;
    if (!SmallIntegerModel)
        return;
    for (int i = 0; i < NumSegments; i++) {
        const SEGMENT_TYPE* ps = &Segments[BvhOrder[i]];
        BvhPX[i] = (float)ps->line.sx;
        BvhPY[i] = (float)ps->line.sy;
        BvhQX[i] = (float)ps->qx;
        BvhQY[i] = (float)ps->qy;
    }
}

/* 0 when no segment in the node's box can cross the line inside a
 * piece of the list: the box lies outside the list's box (which holds
 * the whole segment of every piece of the list), or the side values of
 * its corners all lie beyond the cull margin, on one side. The side
 * value is linear in x and in y, so its least and greatest over the box
 * are at the corners picked by the normal's signs. */
#ifdef __SSE2__
/* Two floats, widened. */
static __m128d WidenPair(const float* pf)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)pf)));
}

/* What the test of a box needs of the line and the list, as pairs of x
 * and y, formed once for a walk. */
typedef struct BOXTEST_TAG {
    __m128d listmin, listmax;
    __m128d s, n;
    __m128d upward;        /* all ones where the normal is not negative */
    __m128d cull;
} BOXTEST_TYPE;

static BOXTEST_TYPE BoxTest(const SEGMENT_TYPE* pline)
{
    BOXTEST_TYPE bt;
    bt.listmin = _mm_set_pd(ListMinY, ListMinX);
    bt.listmax = _mm_set_pd(ListMaxY, ListMaxX);
    bt.s = _mm_set_pd(pline->line.sy, pline->line.sx);
    bt.n = _mm_set_pd(pline->line.ny, pline->line.nx);
    bt.upward = _mm_cmpge_pd(bt.n, _mm_setzero_pd());
    bt.cull = _mm_set1_pd(pline->cull);
    return bt;
}

static int BoxMayCross(const BOXTEST_TYPE* pbt, const BVHNODE_TYPE* pn)
{
    __m128d lo = WidenPair(&pn->minx), hi = WidenPair(&pn->maxx);
    if (_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(lo, pbt->listmax), _mm_cmplt_pd(hi, pbt->listmin))) != 0)
        return 0;
    __m128d least = _mm_or_pd(_mm_and_pd(pbt->upward, lo), _mm_andnot_pd(pbt->upward, hi));
    __m128d most = _mm_or_pd(_mm_and_pd(pbt->upward, hi), _mm_andnot_pd(pbt->upward, lo));
    __m128d a = _mm_mul_pd(_mm_sub_pd(least, pbt->s), pbt->n);
    __m128d b = _mm_mul_pd(_mm_sub_pd(most, pbt->s), pbt->n);
    /* The least and the greatest side value, x term plus y term, the
     * greatest negated: culled when either lies beyond the margin. */
    __m128d sides = _mm_add_pd(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b));
    sides = _mm_xor_pd(sides, _mm_set_pd(-0.0, 0.0));
    return _mm_movemask_pd(_mm_cmpgt_pd(sides, pbt->cull)) == 0;
}
#else
typedef struct BOXTEST_TAG {
    const SEGMENT_TYPE* pline;
} BOXTEST_TYPE;

static BOXTEST_TYPE BoxTest(const SEGMENT_TYPE* pline)
{
    BOXTEST_TYPE bt = {pline};
    return bt;
}

static int BoxMayCross(const BOXTEST_TYPE* pbt, const BVHNODE_TYPE* pn)
{
    const SEGMENT_TYPE* pline = pbt->pline;
    if (pn->minx > ListMaxX || pn->maxx < ListMinX || pn->miny > ListMaxY || pn->maxy < ListMinY)
        return 0;
    double nx = pline->line.nx, ny = pline->line.ny;
    double sx = pline->line.sx, sy = pline->line.sy;
    double lo = ((nx >= 0.0 ? pn->minx : pn->maxx) - sx) * nx + ((ny >= 0.0 ? pn->miny : pn->maxy) - sy) * ny;
    double hi = ((nx >= 0.0 ? pn->maxx : pn->minx) - sx) * nx + ((ny >= 0.0 ? pn->maxy : pn->miny) - sy) * ny;
    return !(lo > pline->cull || hi < -pline->cull);
}
#endif

/* The list being chosen from */

static void NextListStamp(void)
{
    ListStamp++;
    if (ListStamp == 0) {
        for (int i = 0; i < WorkRecords; i++)
            InList[i].stamp = 0;
        ListStamp = 1;
    }
}

static int SlotOf(const LINESEG_TYPE* precord)
{
    uintptr_t at = (uintptr_t)precord, base = (uintptr_t)pCompiledLinesegs;
    uintptr_t slot = (at - base) / sizeof(LINESEG_TYPE);
    /* Unsigned, so that an address below the pool is out of range too. */
    if (slot >= (uintptr_t)WorkRecords || base + slot * sizeof(LINESEG_TYPE) != at)
        return -1;
    return (int)slot;
}

/* The slot of a record of a list whose records are all pieces. */
static int ListSlot(const LISTRECORD_TYPE* pl)
{
    return (int)(pl->precord - pCompiledLinesegs);
}

/* Room for a list of crossings, ListCapacity entries in Crossings, or
 * -1: room that a splitter gave back, else new room. Each slot takes
 * room once, so there is always new room in a compile that goes as
 * partitioning makes it. Threads take only new room, which needs no
 * lock. */
static int AllocateCrossings(void)
{
    if (FreeCrossings >= 0 && !ThreadsCounting) {
        int room = FreeCrossings;
        FreeCrossings = Crossings[room];
        return room;
    }
    long long begin = CrossingsUsed.fetch_add(ListCapacity);
    return begin + ListCapacity <= CrossingCapacity ? (int)begin : -1;
}

static int EntrySegment(int entry);

/* Crossings beyond the piece's list may count. */
static int ListCut(const PIECE_TYPE* pp)
{
    return pp->resume != NumSegments;
}

/* A piece split off a record takes over what the record had, and its
 * own copy of the record's list of crossings, none of it counted: what
 * the record has dropped is dead below where it was dropped, so for the
 * new piece too. */
static void InheritPiece(int slot, int parent)
{
    PIECE_TYPE* pp = &Pieces[slot];
    *pp = Pieces[parent];
    pp->next = -1;
    pp->counted = pp->pending = 0;
    if (pp->begin >= 0) {
        int begin = AllocateCrossings();
        if (begin < 0) {
            pp->begin = LIST_NO_ROOM;
            return;
        }
        memcpy(Crossings + begin, Crossings + Pieces[parent].begin, (size_t)pp->live * sizeof(int));
        for (int i = 0; i < pp->live; i++)
            Crossings[begin + i] = EntrySegment(Crossings[begin + i]);
        pp->begin = begin;
    }
}

void NoteSplit(int position)
{
    if (NumSplitPositions < WorkRecords)
        SplitPositions[NumSplitPositions++] = position;
}

/* The records that the last partition split, at the positions it named,
 * have shorter pieces now, and their other parts took the new slots in
 * the order of the list. A slot that does not fit that is left to
 * PieceSegment. */
static void RegisterNewPieces(void)
{
    int next = SeenSlots;
    if (ListKnown) {
        for (int k = 0; k < NumSplitPositions && next < NumCompiledLinesegs && next < WorkRecords; k++) {
            const LISTRECORD_TYPE* pl;
            const LINESEG_TYPE *pparent, *ppiece = &pCompiledLinesegs[next];
            if (SplitPositions[k] >= ListLength)
                continue;
            pl = &ListRecords[SplitPositions[k]];
            pparent = pl->precord;
            if (pparent->tend == pl->tend)
                continue;
            int slot = SlotOf(pparent);
            if (slot >= 0 && Pieces[slot].generation == Generation &&
                ppiece->startvertex == pparent->startvertex && ppiece->endvertex == pparent->endvertex &&
                ppiece->tstart == pparent->tend && ppiece->tend == pl->tend)
                InheritPiece(next, slot);
            next++;
        }
    }
    NumSplitPositions = 0;
    SeenSlots = NumCompiledLinesegs;
}

/* The segment of the record in slot, whose piece is pp, registering a
 * record that selection has not met in this compile (of generation);
 * -1 when it has none. */
static int PieceSegment(const PIECE_TYPE* pp, int slot, const LINESEG_TYPE* precord, unsigned generation)
{
    if (pp->generation == generation && pp->startvertex == precord->startvertex &&
        pp->endvertex == precord->endvertex)
        return pp->segment;
    RegisterPiece(slot, precord, FindSegment(precord, 0));
    return pp->segment;
}

/* What GatherList finds of the list's segments as it goes, kept in a
 * local record: the compiler must take a store into the work arrays to
 * change any global of the same type, and would read each again. */
typedef struct LISTSCAN_TAG {
    double minx, miny, maxx, maxy; /* the box of the whole segments, once they fill ListSegments */
    int segments;                  /* in ListSegments */
    int least;                     /* no first piece of a segment has fewer splits counted */
} LISTSCAN_TYPE;

/* The list's box widened to hold a segment from (px, py) to (qx, qy). */
static void WidenListBox(LISTSCAN_TYPE* pscan, double px, double py, double qx, double qy)
{
    pscan->minx = Least(pscan->minx, Least(px, qx));
    pscan->maxx = Greatest(pscan->maxx, Greatest(px, qx));
    pscan->miny = Least(pscan->miny, Least(py, qy));
    pscan->maxy = Greatest(pscan->maxy, Greatest(py, qy));
}

/* The box of the segments in ListSegments. Only the walk of the
 * hierarchy reads the box, and only a list longer than
 * LIST_WALK_LENGTH is walked there: a shorter one never needs it. */
static void BoxOfListSegments(LISTSCAN_TYPE* pscan)
{
    for (int i = 0; i < pscan->segments; i++)
        WidenListBox(pscan, ListPX[i], ListPY[i], ListQX[i], ListQY[i]);
}

/* The first piece of a segment in the list: its count, and its end
 * points for the walk of a short list or, past those, for the box. The
 * points come from the vertices that the partition just read, not from
 * the line in Segments. */
static void NoteListSegment(LISTSCAN_TYPE* pscan, int segment, const LINESEG_TYPE* precord, int least)
{
    const double px = pvertexlist[precord->startvertex].x, py = pvertexlist[precord->startvertex].y;
    const double qx = pvertexlist[precord->endvertex].x, qy = pvertexlist[precord->endvertex].y;
    if (least < pscan->least)
        pscan->least = least;
    if (pscan->segments < LIST_WALK_LENGTH) {
        ListSegments[pscan->segments] = segment;
        ListPX[pscan->segments] = px;
        ListPY[pscan->segments] = py;
        ListQX[pscan->segments] = qx;
        ListQY[pscan->segments] = qy;
        if (++pscan->segments == LIST_WALK_LENGTH)
            BoxOfListSegments(pscan);
        return;
    }
    WidenListBox(pscan, px, py, qx, qy);
}

/* Copies the list into ListRecords and marks where each segment's
 * pieces are. 0 when a record is none of the compile's pieces. The
 * work arrays and the generation are read once, into locals: a store
 * into the arrays would make the compiler read each global again. */
static int GatherList(LINESEG_TYPE* plineseghead)
{
    LISTRECORD_TYPE* const records = ListRecords;
    int* const leasts = ListLeast;
    PIECE_TYPE* const pieces = Pieces;
    INLIST_TYPE* const inlist = InList;
    const unsigned generation = Generation;
    const int capacity = WorkRecords;
    int n = 0, known = 1;
    LISTSCAN_TYPE scan = {INFINITY, INFINITY, -INFINITY, -INFINITY, 0, INT_MAX};
    NextListStamp();
    const unsigned stamp = ListStamp;
    for (LINESEG_TYPE* p = plineseghead; p != NULL && n < capacity; p = p->pnextlineseg) {
        LISTRECORD_TYPE* pl = &records[n];
        int* pleast = &leasts[n++];
        INLIST_TYPE* pin;
        PIECE_TYPE* pp;
        int slot = SlotOf(p), s;
        pl->precord = p;
        pl->tend = p->tend;
        s = slot >= 0 ? PieceSegment(&pieces[slot], slot, p, generation) : -1;
        if (s < 0) {
            *pleast = 0;
            known = 0;
            continue;
        }
        pp = &pieces[slot];
        pin = &inlist[s];
        if (pin->stamp != stamp) {
            *pleast = pp->counted;
            NoteListSegment(&scan, s, p, pp->counted);
            pin->stamp = stamp;
            pin->head = slot;
            pin->tstart = p->tstart;
            pin->tend = p->tend;
            pp->next = -1;
        } else {
            /* Another piece of a segment already in the list: it has
             * the same count, and the earlier one wins. */
            int head = pin->head >= 0 ? pin->head : ~pin->head;
            *pleast = LEAST_NONE;
            pp->next = pieces[head].next;
            pieces[head].next = slot;
            pin->head = ~head;
        }
    }
    if (n > LIST_WALK_LENGTH && scan.segments < LIST_WALK_LENGTH)
        BoxOfListSegments(&scan);
    ListMinX = scan.minx;
    ListMinY = scan.miny;
    ListMaxX = scan.maxx;
    ListMaxY = scan.maxy;
    NumListSegments = scan.segments;
    ListLeastCount = scan.least;
    ListLength = n;
    ListKnown = 1;
    return known;
}

/* Lists of crossings */

/* The line test of a segment against a candidate's line, as selection
 * and partitioning compute it. */
static void TestSegment(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, int segment, LINETEST_TYPE* ptest)
{
    const SEGMENT_TYPE* ps = &Segments[segment];
    pw->linetests++;
    if (pline->line.small)
        TestPointsFast(&pline->line, ps->line.sx, ps->line.sy, ps->qx, ps->qy, ptest);
    else
        TestPointsExact(&pline->line, ps->line.sx, ps->line.sy, ps->qx, ps->qy, ptest);
}

/* Pieces of the list whose range holds t. */
static int PiecesHolding(const INLIST_TYPE* pin, double t)
{
    int count = pin->tstart < t && t < pin->tend;
    if (pin->head < 0) {
        for (int p = Pieces[~pin->head].next; p >= 0; p = Pieces[p].next)
            count += pCompiledLinesegs[p].tstart < t && t < pCompiledLinesegs[p].tend;
    }
    return count;
}

/* The segment's one piece in the list is the whole segment. */
static int WholeAlone(const INLIST_TYPE* pin)
{
    return pin->head >= 0 && pin->tstart == 0.0 && pin->tend == 1.0;
}

/* Pieces of the list of segment that the line splits. */
static int CountCrossing(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, int segment)
{
    const INLIST_TYPE* pin = &InList[segment];
    LINETEST_TYPE test;
    double t;
    if (pin->stamp != ListStamp)
        return 0;
    TestSegment(pw, pline, segment, &test);
    if (!MayCrossPiece(&test))
        return 0;
    t = CrossingParameter(&test);
    if (!(0.0 < t && t < 1.0))
        return 0;
    return PiecesHolding(pin, t);
}

/* The same for an entry of the line's list of crossings, whose t lies
 * strictly between 0 and 1: a single whole piece holds it. */
static int CountEntry(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, int segment)
{
    const INLIST_TYPE* pin = &InList[segment];
    LINETEST_TYPE test;
    pw->entrychecks++;
    if (pin->stamp != ListStamp)
        return 0;
    if (WholeAlone(pin))
        return 1;
    TestSegment(pw, pline, segment, &test);
    return PiecesHolding(pin, CrossingParameter(&test));
}

/* Walks the segments whose pieces in the list the line splits, adding
 * their counts, until the count reaches limit. With pentries, stores
 * them, up to cap, and walks on past cap (setting cut) only while the
 * count is below limit; a thrifty walk stops at limit while it stores
 * too. The walk of the hierarchy goes in the order of BvhOrder, from
 * position start on. */
typedef struct COLLECT_TAG {
    int* pentries;
    int* pcounts;          /* the count of each entry stored */
    int cap;
    int limit;
    int thrifty;           /* entries stored before the walk stops at limit, or INT_MAX */
    int start;
    int stored;
    int count;
    int cut;
    int resume;            /* the first position not looked at while there was room */
} COLLECT_TYPE;

static COLLECT_TYPE Collection(int* pentries, int* pcounts, int cap, int limit, int start)
{
    COLLECT_TYPE collect;
    collect.pentries = pentries;
    collect.pcounts = pcounts;
    collect.cap = cap;
    collect.limit = limit;
    collect.thrifty = INT_MAX;
    collect.start = start;
    collect.stored = collect.count = collect.cut = 0;
    collect.resume = start;
    return collect;
}

/* 0 when the walk is to stop. */
static int CollectCount(COLLECT_TYPE* pc, int segment, int count)
{
    if (count == 0)
        return 1;
    if (pc->pentries == NULL || pc->stored == pc->cap) {
        pc->cut |= pc->pentries != NULL;
        pc->count += count;
        return pc->count < pc->limit;
    }
    pc->pcounts[pc->stored] = count;
    pc->pentries[pc->stored++] = segment;
    pc->count += count;
    return pc->stored < pc->thrifty || pc->count < pc->limit;
}

static int CollectSegment(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, int segment, COLLECT_TYPE* pc)
{
    return CollectCount(pc, segment, CountCrossing(pw, pline, segment));
}

/* The same for a segment of the list whose ends lie strictly on either
 * side of a small line. A whole piece alone in the list is split: the
 * ends' side values are whole numbers of opposite signs, so t lies
 * inside 0..1, below 1 by at least 2^-43, and rounds below 1. */
static int CollectStraddled(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, int segment, COLLECT_TYPE* pc)
{
    if (WholeAlone(&InList[segment]))
        return CollectCount(pc, segment, 1);
    return CollectSegment(pw, pline, segment, pc);
}

/* Whether the ends of the segment that ptest tested lie strictly on
 * either side of a small line: the side values of MayCrossPiece. An
 * end on the line (t 0 or 1) splits no piece. */
static int Straddles(const LINETEST_TYPE* ptest)
{
    return MayCrossPiece(ptest) && ptest->numer != ptest->denom;
}

#ifdef __SSE2__
/* A small line as pairs of its values, for the walks that test two
 * segments at a time in SSE2, which every x86-64 processor has. */
typedef struct PAIRLINE_TAG {
    __m128d sx, sy, nx, ny, mnx, mny;
} PAIRLINE_TYPE;

static PAIRLINE_TYPE PairLine(const SPLITLINE_TYPE* pline)
{
    PAIRLINE_TYPE pair;
    pair.sx = _mm_set1_pd(pline->sx);
    pair.sy = _mm_set1_pd(pline->sy);
    pair.nx = _mm_set1_pd(pline->nx);
    pair.ny = _mm_set1_pd(pline->ny);
    pair.mnx = _mm_set1_pd(-pline->nx);
    pair.mny = _mm_set1_pd(-pline->ny);
    return pair;
}

/* Straddles for two segments, from the values that TestPointsFast
 * forms, with the same operations in the same order: bit 0 for the
 * first, bit 1 for the second. */
static int StraddlePair(const PAIRLINE_TYPE* pair, __m128d px, __m128d py, __m128d qx, __m128d qy)
{
    const __m128d zero = _mm_setzero_pd();
    __m128d numer =
        _mm_add_pd(_mm_mul_pd(_mm_sub_pd(px, pair->sx), pair->nx), _mm_mul_pd(_mm_sub_pd(py, pair->sy), pair->ny));
    __m128d denom = _mm_add_pd(_mm_mul_pd(pair->mnx, _mm_sub_pd(qx, px)), _mm_mul_pd(pair->mny, _mm_sub_pd(qy, py)));
    __m128d rest = _mm_sub_pd(numer, denom);
    return _mm_movemask_pd(_mm_or_pd(_mm_and_pd(_mm_cmpgt_pd(numer, zero), _mm_cmplt_pd(rest, zero)),
                                     _mm_and_pd(_mm_cmplt_pd(numer, zero), _mm_cmpgt_pd(rest, zero))));
}
#endif

/* The bits, from the lowest, of those of the n (up to BVH_LEAF)
 * segments from position first of BvhOrder whose ends straddle a small
 * line, as StraddleBits finds them: the floats of a SmallIntegerModel
 * widen to the same doubles. */
static unsigned LeafStraddleBits(const SPLITLINE_TYPE* pline, int first, int n)
{
    unsigned bits = 0;
    int i = 0;
#ifdef __SSE2__
    const PAIRLINE_TYPE pair = PairLine(pline);
    for (; i + 1 < n; i += 2) {
        int two = StraddlePair(&pair, WidenPair(&BvhPX[first + i]), WidenPair(&BvhPY[first + i]),
                               WidenPair(&BvhQX[first + i]), WidenPair(&BvhQY[first + i]));
        bits |= (unsigned)two << i;
    }
#endif
    for (; i < n; i++) {
        LINETEST_TYPE test;
        TestPointsFast(pline, BvhPX[first + i], BvhPY[first + i], BvhQX[first + i], BvhQY[first + i], &test);
        bits |= (unsigned)Straddles(&test) << i;
    }
    return bits;
}

/* A leaf's segments from position from to end for a small line: only
 * those whose ends straddle it can be split, and the rest are passed
 * as a walk of every one would pass them. 0 when the walk is to stop. */
static int CollectLeafStraddled(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, COLLECT_TYPE* pc, int from, int end)
{
    unsigned bits = LeafStraddleBits(&pline->line, from, end - from);
    pw->linetests += (unsigned long long)(end - from);
    for (; bits != 0; bits &= bits - 1) {
        int i = from + __builtin_ctz(bits);
        int segment = BvhOrder[i], more = 1;
        if (!pc->cut)
            pc->resume = i;
        if (InList[segment].stamp == ListStamp)
            more = CollectStraddled(pw, pline, segment, pc);
        if (!pc->cut)
            pc->resume = i + 1;
        if (!more)
            return 0;
    }
    if (!pc->cut)
        pc->resume = end;
    return 1;
}

/* The same for a line of any model: every segment is tested. */
static int CollectLeaf(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, COLLECT_TYPE* pc, int from, int end)
{
    for (int i = from; i < end; i++) {
        int more = CollectSegment(pw, pline, BvhOrder[i], pc);
        if (!pc->cut)
            pc->resume = i + 1;
        if (!more)
            return 0;
    }
    return 1;
}

/* Every segment in BvhOrder before resume that the line splits a piece
 * of is stored, or was dead when the walk passed it: those before start
 * were taken in before. When the walk goes to the end with room to
 * spare, the list is whole. */
static void CollectFromBvh(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, COLLECT_TYPE* pc)
{
    int stack[BVH_STACK];
    int depth = 0, node = 0;
    const BOXTEST_TYPE bt = BoxTest(pline);
    if (NumBvhNodes == 0)
        return;
    for (;;) {
        const BVHNODE_TYPE* pn = &BvhNodes[node];
        if (pn->end > pc->start && BoxMayCross(&bt, pn)) {
            if (pn->count == 0) {
                stack[depth++] = pn->first;
                node++;
                continue;
            }
            int from = pn->first > pc->start ? pn->first : pc->start;
            if (!(pline->line.small ? CollectLeafStraddled(pw, pline, pc, from, pn->end)
                                    : CollectLeaf(pw, pline, pc, from, pn->end)))
                return;
        }
        if (depth == 0)
            break;
        node = stack[--depth];
    }
    if (!pc->cut)
        pc->resume = NumSegments;
}

#ifdef STRADDLE_AVX2
/* The four-at-a-time form of StraddlePair, for StraddleBits where the
 * processor has AVX2: the same operations in the same order, and no
 * fused multiply-add, which would round once where the test rounds
 * twice. The bits of the first *pdone segments. */
__attribute__((target("avx2"))) static unsigned long long StraddleQuads(const SPLITLINE_TYPE* pline, int first,
                                                                        int n, int* pdone)
{
    unsigned long long bits = 0;
    int i = 0;
    const __m256d sx = _mm256_set1_pd(pline->sx), sy = _mm256_set1_pd(pline->sy);
    const __m256d nx = _mm256_set1_pd(pline->nx), ny = _mm256_set1_pd(pline->ny);
    const __m256d mnx = _mm256_set1_pd(-pline->nx), mny = _mm256_set1_pd(-pline->ny);
    const __m256d zero = _mm256_setzero_pd();
    for (; i + 3 < n; i += 4) {
        __m256d px = _mm256_loadu_pd(&ListPX[first + i]), py = _mm256_loadu_pd(&ListPY[first + i]);
        __m256d qx = _mm256_loadu_pd(&ListQX[first + i]), qy = _mm256_loadu_pd(&ListQY[first + i]);
        __m256d numer =
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(px, sx), nx), _mm256_mul_pd(_mm256_sub_pd(py, sy), ny));
        __m256d denom =
            _mm256_add_pd(_mm256_mul_pd(mnx, _mm256_sub_pd(qx, px)), _mm256_mul_pd(mny, _mm256_sub_pd(qy, py)));
        __m256d rest = _mm256_sub_pd(numer, denom);
        __m256d straddle = _mm256_or_pd(
            _mm256_and_pd(_mm256_cmp_pd(numer, zero, _CMP_GT_OQ), _mm256_cmp_pd(rest, zero, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(numer, zero, _CMP_LT_OQ), _mm256_cmp_pd(rest, zero, _CMP_GT_OQ)));
        bits |= (unsigned long long)_mm256_movemask_pd(straddle) << i;
    }
    *pdone = i;
    return bits;
}

/* Whether the processor and the system run AVX2. The C library has
 * found out at start; asking the compiler's runtime instead probes the
 * processor again at every start, which a virtual machine makes slow. */
static int RunsAvx2(void)
{
#ifdef GLIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2);
#else
    return __builtin_cpu_supports("avx2");
#endif
}
#else
static int RunsAvx2(void)
{
    return 0;
}
#endif

/* The bits, from the lowest, of those of the segments first to first +
 * n - 1 (n up to 64) of a short list whose ends straddle a small line. */
static unsigned long long StraddleBits(const SPLITLINE_TYPE* pline, int first, int n)
{
    unsigned long long bits = 0;
    int i = 0;
#ifdef STRADDLE_AVX2
    if (WalkQuads)
        bits = StraddleQuads(pline, first, n, &i);
#endif
#ifdef __SSE2__
    const PAIRLINE_TYPE pair = PairLine(pline);
    for (; i + 1 < n; i += 2) {
        int two = StraddlePair(&pair, _mm_loadu_pd(&ListPX[first + i]), _mm_loadu_pd(&ListPY[first + i]),
                               _mm_loadu_pd(&ListQX[first + i]), _mm_loadu_pd(&ListQY[first + i]));
        bits |= (unsigned long long)two << i;
    }
#endif
    /* The odd one out, or every one where there is no SSE2. */
    for (; i < n; i++) {
        LINETEST_TYPE test;
        TestPointsFast(pline, ListPX[first + i], ListPY[first + i], ListQX[first + i], ListQY[first + i], &test);
        bits |= (unsigned long long)Straddles(&test) << i;
    }
    return bits;
}

/* The walk of a short list: its segments in list order. 0 when it
 * stopped before the end. */
static int CollectFromList(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, COLLECT_TYPE* pc)
{
    if (!pline->line.small) {
        for (int i = 0; i < NumListSegments; i++)
            if (!CollectSegment(pw, pline, ListSegments[i], pc))
                return 0;
        return 1;
    }
    for (int first = 0; first < NumListSegments; first += 64) {
        int n = NumListSegments - first < 64 ? NumListSegments - first : 64;
        unsigned long long bits = StraddleBits(&pline->line, first, n);
        pw->linetests += (unsigned long long)n;
        for (; bits != 0; bits &= bits - 1)
            if (!CollectStraddled(pw, pline, ListSegments[first + __builtin_ctzll(bits)], pc))
                return 0;
    }
    return 1;
}

static void Collect(WORKER_TYPE* pw, const SEGMENT_TYPE* pline, COLLECT_TYPE* pc)
{
    if (ListLength > LIST_WALK_LENGTH) {
        CollectFromBvh(pw, pline, pc);
    } else {
        /* A walk in list order cannot go on where it stopped. */
        pc->thrifty = INT_MAX;
        pc->resume = CollectFromList(pw, pline, pc) && !pc->cut ? NumSegments : RESUME_NONE;
    }
}

/* Records of the list that the line splits, counted one by one until
 * the count reaches limit. */
static int CountOverList(WORKER_TYPE* pw, const SPLITLINE_TYPE* pline, int limit)
{
    int count = 0;
    for (int i = 0; i < ListLength; i++) {
        const LINESEG_TYPE* precord = ListRecords[i].precord;
        const VERTEX_TYPE* p = &pvertexlist[precord->startvertex];
        const VERTEX_TYPE* q = &pvertexlist[precord->endvertex];
        LINETEST_TYPE test;
        pw->linetests++;
        if (pline->small)
            TestPointsFast(pline, p->x, p->y, q->x, q->y, &test);
        else
            TestPointsExact(pline, p->x, p->y, q->x, q->y, &test);
        if (MayCrossPiece(&test) && CrossesPiece(&test, precord->tstart, precord->tend) && ++count >= limit)
            break;
    }
    return count;
}

/* Counts carried from list to list */

/* A piece's count over the entries of its list of crossings that it
 * has counted holds in every list below the one it was found in, but
 * for an entry whose segment has a piece that leaves the list or is
 * split where the candidate's line crosses it: NotePartition then
 * drops that entry's count through the segment's chain, and the entry
 * is looked at again when the candidate is counted. Only the calling
 * thread links, between rounds. */

/* The segment of an entry, whatever marks it holds. */
static int EntrySegment(int entry)
{
    return entry & ~(ENTRY_COUNTED | ENTRY_PENDING);
}

/* Gives back the nodes of a chain from n on. */
static void GiveBackNodes(int n)
{
    while (n >= 0) {
        int next = CountedBy[n].next;
        CountedBy[n].next = FreeCountedBy;
        FreeCountedBy = n;
        n = next;
    }
}

/* The piece has entries counted, by the calling thread or a worker. */
static int HoldsCounts(const PIECE_TYPE* pp)
{
    return pp->counted != 0 || pp->pending != 0;
}

/* Every count of the piece dropped; its entries as they were. Its links
 * stay in their chains, dead, until a walk of the chain gives them
 * back: the chains are singly linked, for a smaller link. */
static void DropCounts(PIECE_TYPE* pp)
{
    int* pentries;
    if (!HoldsCounts(pp))
        return;
    pentries = Crossings + pp->begin;
    for (int i = 0, n = pp->pending > 0 ? pp->live : pp->counted; i < n; i++)
        pentries[i] = EntrySegment(pentries[i]);
    pp->counted = pp->pending = 0;
}

/* An empty node at the head of the chain of segment, or -1. */
static int TakeNode(int segment)
{
    int n = FreeCountedBy;
    if (n >= 0)
        FreeCountedBy = CountedBy[n].next;
    else if (CountedByUsed < CountedByCapacity)
        n = CountedByUsed++;
    else
        return -1;
    memset(CountedBy[n].slot, 0xff, sizeof CountedBy[n].slot);
    CountedBy[n].next = CountedByHead[segment];
    CountedByHead[segment] = n;
    HeadLinks[segment] = 0;
    return n;
}

/* Marks entry i of the piece counted by a worker thread, as one piece
 * split. 0 when the count is not 1. */
static int MarkPending(PIECE_TYPE* pp, int i, int count)
{
    if (count != 1)
        return 0;
    Crossings[pp->begin + i] |= ENTRY_PENDING;
    pp->pending++;
    return 1;
}

/* The count of the entry for segment dropped from the candidate in
 * slot, if it holds one; the caller takes the link out of its chain. */
static void DropCounted(int slot, int segment)
{
    PIECE_TYPE* pp = &Pieces[slot];
    int* pentries = Crossings + pp->begin;
    for (int i = 0; i < pp->counted; i++) {
        if (pentries[i] == (segment | ENTRY_COUNTED)) {
            pp->counted--;
            pentries[i] = pentries[pp->counted];
            pentries[pp->counted] = segment;
            return;
        }
    }
}

/* Marks entry i of the piece in slot counted, count pieces of the list
 * being split there, moves it to the end of the counted ones, and links
 * the piece into the chain of the entry's segment. 0 when there is no
 * room, or the count is not 1 (the same segment twice in the list,
 * which is rare). Counted entries first: a count goes on past them, and
 * a drop looks among them alone. */
static int LinkCounted(int slot, int i, int count)
{
    PIECE_TYPE* pp = &Pieces[slot];
    int* pentries = Crossings + pp->begin;
    int segment = pentries[i];
    int n;
    if (count != 1)
        return 0;
    n = CountedByHead[segment];
    /* The first node's links are known without reading it. */
    if (n < 0 || HeadLinks[segment] == LINKS_PER_NODE) {
        if ((n = TakeNode(segment)) < 0)
            return 0;
    }
    CountedBy[n].slot[HeadLinks[segment]++] = slot;
    pentries[i] = pentries[pp->counted];
    pentries[pp->counted++] = segment | ENTRY_COUNTED;
    return 1;
}

/* Whether the crossing of the candidate in slot with segment lies
 * within tstart to tend, ends included: the line test gives it again,
 * as the candidate's count found it. Every crossing counted lies within
 * a whole segment. */
static int CrossingWithin(int slot, int segment, double tstart, double tend)
{
    LINETEST_TYPE test;
    double t;
    if (tstart == 0.0 && tend == 1.0)
        return 1;
    TestSegment(&Workers[0], &Segments[Pieces[slot].segment], segment, &test);
    t = CrossingParameter(&test);
    return tstart <= t && t <= tend;
}

/* Drops the counts that took in a piece of segment that lay within
 * tstart to tend. The links kept move up the chain, in order, over
 * those dropped and the dead ones, which go untested, and the nodes
 * left empty are given back. */
static void DropCountsWithin(int segment, double tstart, double tend)
{
    int write, keep = 0, full = -1;
    if (segment < 0)
        return;
    write = CountedByHead[segment];
    for (int read = write; read >= 0; read = CountedBy[read].next) {
        for (int k = 0; k < LINKS_PER_NODE && CountedBy[read].slot[k] >= 0; k++) {
            int slot = CountedBy[read].slot[k];
            /* A candidate with no count to drop left this link dead
             * when it dropped its counts. */
            if (!HoldsCounts(&Pieces[slot]))
                continue;
            if (CrossingWithin(slot, segment, tstart, tend)) {
                DropCounted(slot, segment);
                continue;
            }
            CountedBy[write].slot[keep++] = slot;
            if (keep == LINKS_PER_NODE) {
                full = write;
                write = CountedBy[write].next;
                keep = 0;
            }
        }
    }
    if (keep > 0) {
        memset(CountedBy[write].slot + keep, 0xff, (size_t)(LINKS_PER_NODE - keep) * sizeof(int));
        GiveBackNodes(CountedBy[write].next);
        CountedBy[write].next = -1;
        HeadLinks[segment] = full >= 0 ? LINKS_PER_NODE : (unsigned char)keep;
        return;
    }
    GiveBackNodes(write);
    if (full >= 0) {
        CountedBy[full].next = -1;
        HeadLinks[segment] = LINKS_PER_NODE;
    } else {
        CountedByHead[segment] = -1;
    }
}

/* The room of a splitter's list of crossings goes back, since it is no
 * candidate again: the lists that come next are written there while it
 * is still in the caches, not into memory never used. */
static void GiveBackCrossings(PIECE_TYPE* pp)
{
    if (pp->begin < 0 || ListCapacity == 0)
        return;
    /* Its links die with its counts; the room's entries are written
     * afresh by the list that takes it. */
    pp->counted = pp->pending = 0;
    Crossings[pp->begin] = FreeCrossings;
    FreeCrossings = pp->begin;
    pp->begin = LIST_NONE;
    pp->live = 0;
}

/* The segment of a record of a list just partitioned, or -1. */
static int RecordSegment(const LINESEG_TYPE* precord, int* pslot)
{
    int slot = SlotOf(precord);
    const PIECE_TYPE* pp;
    *pslot = -1;
    if (slot < 0)
        return -1;
    pp = &Pieces[slot];
    if (pp->generation == Generation && pp->startvertex == precord->startvertex &&
        pp->endvertex == precord->endvertex) {
        *pslot = slot;
        return pp->segment;
    }
    return FindSegment(precord, 0);
}

/* The counts of the longer list's pieces go on in it but for those that
 * took in the splitter or a piece of the shorter list, which holds one
 * part of every piece split; the shorter list's start afresh. */
void NotePartition(const LINESEG_TYPE* psplitter, const LINESEG_TYPE* pshorter)
{
    int slot;
    if (Generation == 0)
        return;
    DropCountsWithin(RecordSegment(psplitter, &slot), psplitter->tstart, psplitter->tend);
    if (slot >= 0)
        GiveBackCrossings(&Pieces[slot]);
    for (const LINESEG_TYPE* p = pshorter; p != NULL; p = p->pnextlineseg) {
        DropCountsWithin(RecordSegment(p, &slot), p->tstart, p->tend);
        if (slot >= 0)
            DropCounts(&Pieces[slot]);
    }
}

/* Counting a candidate */

/* The count over the piece's list of crossings, dropping dead entries,
 * until it reaches limit. */
static int CountLiveEntries(WORKER_TYPE* pw, PIECE_TYPE* pp, const SEGMENT_TYPE* pline, int limit)
{
    int* pentries = Crossings + pp->begin;
    int live = pp->live, count = pp->counted + pp->pending, i = pp->counted, keep = 1;
    if (count == live)
        return count;
    while (i < live && count < limit) {
        int c;
        if (pentries[i] < 0 || pentries[i] >= ENTRY_PENDING) {
            i++;
            continue;
        }
        c = CountEntry(pw, pline, pentries[i]);
        if (c == 0) {
            pentries[i] = pentries[--live];
            continue;
        }
        if (keep)
            keep = ThreadsCounting ? MarkPending(pp, i, c) : LinkCounted((int)(pp - Pieces), i, c);
        i++;
        count += c;
    }
    pp->live = live;
    return count;
}

/* The counts of entries just collected, stored from entry first of the
 * piece's list on, as far as limit needs them and there are links for
 * them. */
static void LinkCollected(PIECE_TYPE* pp, const COLLECT_TYPE* pc, int first, int limit)
{
    for (int i = 0; i < pc->stored && pp->counted + pp->pending < limit; i++) {
        if (ThreadsCounting ? !MarkPending(pp, first + i, pc->pcounts[i])
                            : !LinkCounted((int)(pp - Pieces), first + i, pc->pcounts[i]))
            return;
    }
}

/* Links what the threads of a round counted, from position first on. */
static void LinkPending(int first)
{
    for (int i = first; i < ListLength; i++) {
        PIECE_TYPE* pp = &Pieces[ListSlot(&ListRecords[i])];
        int* pentries;
        if (ListLeast[i] == LEAST_NONE || pp->pending == 0)
            continue;
        pentries = Crossings + pp->begin;
        /* Linking swaps entry j with the first uncounted one, which
         * lies in the stretch already passed, where none is pending. */
        for (int j = pp->counted; j < pp->live && pp->pending > 0; j++) {
            if (pentries[j] >= ENTRY_PENDING) {
                pentries[j] &= ~ENTRY_PENDING;
                pp->pending--;
                LinkCounted((int)(pp - Pieces), j, 1);
            }
        }
    }
}

/* Lists shorter than this take in ShortListFirstCrossings entries. */
#define THRIFTY_LIST_LENGTH 4096

/* Entries that a walk of the hierarchy takes in before it stops at the
 * count asked for. Those beyond the count pay for the lists below: in
 * the shorter lists fewer paid on the Freedoom maps, while the room
 * lists' longer ones gained from four. */
static int FirstEntries(void)
{
    return ListLength < THRIFTY_LIST_LENGTH ? ShortListFirstCrossings : FirstCrossings;
}

/* Collects the piece's list of crossings from the list, the first time
 * or when a cut one ran out, and counts over it; beyond a cut list, the
 * same walk goes on counting without storing. */
static int CountAfterCollecting(WORKER_TYPE* pw, PIECE_TYPE* pp, const SEGMENT_TYPE* pline, int limit)
{
    COLLECT_TYPE collect = Collection(pw->pscratch, pw->pscratch + ListCapacity, ListCapacity, limit, 0);
    if (ThreadsCounting && pp->begin >= 0) {
        /* The list and the counts of its entries stay as they are. */
        collect.pentries = NULL;
        Collect(pw, pline, &collect);
        return collect.count;
    }
    if (pp->begin == LIST_NONE)
        collect.thrifty = FirstEntries();
    Collect(pw, pline, &collect);
    pp->resume = collect.resume;
    if (pp->begin == LIST_NONE) {
        pp->begin = AllocateCrossings();
        if (pp->begin < 0) {
            pp->begin = LIST_NO_ROOM;
            return CountOverList(pw, &pline->line, limit);
        }
    }
    DropCounts(pp);
    memcpy(Crossings + pp->begin, collect.pentries, (size_t)collect.stored * sizeof(int));
    pp->live = collect.stored;
    LinkCollected(pp, &collect, 0, limit);
    return collect.count;
}

/* Goes on with the walk of the hierarchy that cut the piece's list,
 * from where its room ran out, into the room that its dead entries
 * left: count, over the live entries, goes on to limit. The entries it
 * holds stay, counted or not. A walk costs most on its way down to
 * where it stopped, so it takes in a few entries more than the count
 * needs, for the lists below. */
static int CountBeyondList(WORKER_TYPE* pw, PIECE_TYPE* pp, const SEGMENT_TYPE* pline, int count, int limit)
{
    COLLECT_TYPE collect = Collection(Crossings + pp->begin + pp->live, pw->pscratch + ListCapacity,
                                      ListCapacity - pp->live, limit - count, pp->resume);
    collect.thrifty = FirstEntries();
    CollectFromBvh(pw, pline, &collect);
    LinkCollected(pp, &collect, pp->live, limit);
    pp->live += collect.stored;
    pp->resume = collect.resume;
    return count + collect.count;
}

/* A count stays known for the rest of the list's choice: the levels
 * that follow ask again with higher limits. */
static int KeepCount(PIECE_TYPE* pp, int count, int limit)
{
    pp->least = count;
    pp->exact = count < limit;
    return count;
}

/* The count of the candidate at position in the list, exact when below
 * limit, else at least limit. */
static int CountCandidate(WORKER_TYPE* pw, int position, int limit)
{
    const LISTRECORD_TYPE* pl = &ListRecords[position];
    PIECE_TYPE* pp = &Pieces[ListSlot(pl)];
    const SEGMENT_TYPE* pline = &Segments[pp->segment];
    int count;
    if (pp->begin == LIST_NO_ROOM)
        return CountOverList(pw, &pline->line, limit);
    if (pp->countstamp != ListStamp) {
        pp->countstamp = ListStamp;
        pp->least = pp->exact = 0;
    } else if (pp->least >= limit || pp->exact) {
        return pp->least;
    }
    if (pp->begin >= 0) {
        count = CountLiveEntries(pw, pp, pline, limit);
        if (count >= limit || !ListCut(pp))
            return KeepCount(pp, count, limit);
        if (pp->resume != RESUME_NONE && ListLength > LIST_WALK_LENGTH)
            return KeepCount(pp, CountBeyondList(pw, pp, pline, count, limit), limit);
    }
    return KeepCount(pp, CountAfterCollecting(pw, pp, pline, limit), limit);
}

/* Choosing */

/* With threads: the least (count, position) so far, count in the high
 * half. Every value stored but the first is a candidate's exact count
 * and position, so the least at the end is the first record with the
 * fewest splits however the threads ran. */
alignas(64) static std::atomic<unsigned long long> BestChoice(0);
alignas(64) static std::atomic<int> NextCandidate(0);
alignas(64) static int LevelFloor = 0;

/* Candidates a thread takes at a time: many counts are known already,
 * and a smaller batch would make the threads queue on NextCandidate. */
#define CANDIDATE_BATCH 32
#define NO_POSITION 0xffffffffu

static void LowerBestChoice(unsigned long long choice)
{
    unsigned long long best = BestChoice.load();
    while (choice < best && !BestChoice.compare_exchange_weak(best, choice)) {
    }
}

/* Takes batches of candidates in list order until none can win. A
 * candidate before the best so far wins with an equal count, one after
 * it only with a smaller one; none below the level's floor exists. */
static void CountCandidates(WORKER_TYPE* pw)
{
    for (;;) {
        int first = NextCandidate.fetch_add(CANDIDATE_BATCH);
        for (int i = first; i < first + CANDIDATE_BATCH; i++) {
            unsigned long long best = BestChoice.load();
            long long bestcount = (long long)(best >> 32);
            long long bestposition = (long long)(best & NO_POSITION);
            long long limit;
            int count;
            if (i >= ListLength || (bestcount == LevelFloor && i > bestposition))
                return;
            limit = i < bestposition ? bestcount + 1 : bestcount;
            if (ListLeast[i] >= limit)
                continue;
            count = ListLeast[i] = CountCandidate(pw, i, (int)limit);
            if (count < limit)
                LowerBestChoice(((unsigned long long)count << 32) | (unsigned)i);
        }
    }
}

static int StartWorkers(int jobs);
static void RunOnThreads(int jobs);

static int JobsUsed = 1; /* Workers that counted for the list at hand */

static unsigned long long WorkOf(const WORKER_TYPE* pw)
{
    return pw->linetests + pw->entrychecks;
}

/* The threads that the candidates from first on pay for, judged by the
 * work of the candidates counted so far: a round costs each thread a
 * wake-up. */
static int JobsForRest(int first, unsigned long long work)
{
    long long left = ListLength - first;
    long long expected = first > 0 ? (long long)(work / (unsigned long long)first) * left : left;
    long long jobs = ParallelWork > 0 ? 1 + expected / ParallelWork : CompileJobs;
    if (jobs > CompileJobs)
        jobs = CompileJobs;
    return jobs > 1 ? StartWorkers((int)jobs) : 1;
}

/* Counts the candidates from NextCandidate on, on jobs threads. */
static void CountRest(int jobs)
{
    int first = NextCandidate.load();
    if (jobs > JobsUsed)
        JobsUsed = jobs;
    ThreadsCounting = 1;
    RunOnThreads(jobs);
    ThreadsCounting = 0;
    LinkPending(first);
}

/* The first position from from on, before to, whose count may lie
 * below bound; to when there is none. Most candidates of a long list
 * are known to lose, and every level of the choice passes over them. */
static int NextBelow(int from, int to, int bound)
{
    int i = from;
#ifdef __SSE2__
    const __m128i b = _mm_set1_epi32(bound);
    for (; i + 4 <= to; i += 4) {
        __m128i least = _mm_loadu_si128((const __m128i*)&ListLeast[i]);
        int below = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(least, b)));
        if (below != 0)
            return i + __builtin_ctz((unsigned)below);
    }
#endif
    for (; i < to; i++)
        if (ListLeast[i] < bound)
            return i;
    return to;
}

/* Counts candidates from position from, before to, on the calling
 * thread, until one reaches the floor. Where it stopped. */
static int CountAlone(int from, int to, int floor, int* pbest, int* pbestposition)
{
    int i = from;
    while (*pbest > floor && (i = NextBelow(i, to, *pbest)) < to) {
        int count = ListLeast[i] = CountCandidate(&Workers[0], i, *pbest);
        if (count < *pbest) {
            *pbest = count;
            *pbestposition = i;
        }
        i++;
    }
    return i;
}

/* Candidates are counted in levels: the level of ceiling c looks for
 * the first record with the fewest splits below c, each count stopping
 * at the best so far; the level before it found none below c / 2, its
 * floor. Most lists have a record that splits nothing, found at the
 * first level, where every record before it needs only one split found;
 * and no count runs far past twice the least. The calling thread counts
 * the first ParallelListLength candidates alone, where most lists find
 * theirs, and threads help with the rest of a long list. The position
 * of the first record with the fewest splits of the list, or -1 when
 * none lies below the ceiling. */
static int ChooseBelow(int ceiling)
{
    int best = ceiling, bestposition = -1, floor = ceiling / 2, i, jobs;
    int alone = CompileJobs > 1 && ParallelListLength < ListLength ? ParallelListLength : ListLength;
    unsigned long long work = WorkOf(&Workers[0]);
    unsigned position;
    i = CountAlone(0, alone, floor, &best, &bestposition);
    if (i >= ListLength || best == floor)
        return bestposition;
    jobs = JobsForRest(i, WorkOf(&Workers[0]) - work);
    if (jobs <= 1) {
        CountAlone(i, ListLength, floor, &best, &bestposition);
        return bestposition;
    }
    if (bestposition < 0)
        BestChoice.store(((unsigned long long)(ceiling - 1) << 32) | NO_POSITION);
    else
        BestChoice.store(((unsigned long long)best << 32) | (unsigned)bestposition);
    NextCandidate.store(i);
    LevelFloor = floor;
    CountRest(jobs);
    position = (unsigned)(BestChoice.load() & NO_POSITION);
    return position == NO_POSITION ? -1 : (int)position;
}

/* Counts are at most the length of the list, so some level finds one.
 * The first level is the first whose floor no count lies below: where
 * most counts carry on from the list before, it may be far up. */
static int ChooseCandidate(void)
{
    int first = 1;
    while (first <= ListLeastCount && first <= ListLength)
        first *= 2;
    for (int ceiling = first;; ceiling *= 2) {
        int position = ChooseBelow(ceiling);
        if (position >= 0 || ceiling > ListLength)
            return position >= 0 ? position : 0;
    }
}

/* Worker threads */

#ifdef _WIN32

/* The Windows build counts on the calling thread. */
static int StartWorkers(int jobs)
{
    (void)jobs;
    return 1;
}

static void RunOnThreads(int jobs)
{
    (void)jobs;
    CountCandidates(&Workers[0]);
}

#else

/* A round of work: the threads sleep until WorkRound changes, and those
 * of index up to RoundWorkers that wake while the round is open count.
 * The calling thread closes the round when it runs out of candidates
 * and waits only for the threads counting then, so a thread that a busy
 * machine wakes late costs nothing. None ever spins: a spinning thread
 * takes the core that the calling thread or a busy one needs. */
static pthread_mutex_t WorkLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t WorkReady = PTHREAD_COND_INITIALIZER;
static pthread_cond_t WorkDone = PTHREAD_COND_INITIALIZER;
static unsigned WorkRound = 0;
static int RoundOpen = 0;
static int RoundWorkers = 0;
static int CountingWorkers = 0;
static int NumWorkerThreads = 0; /* threads started, Workers[1] on */

static void* RunWorker(void* parg)
{
    int index = (int)(intptr_t)parg;
    unsigned seen = 0;
    pthread_mutex_lock(&WorkLock);
    for (;;) {
        while (WorkRound == seen)
            pthread_cond_wait(&WorkReady, &WorkLock);
        seen = WorkRound;
        if (!RoundOpen || index > RoundWorkers)
            continue;
        CountingWorkers++;
        pthread_mutex_unlock(&WorkLock);
        CountCandidates(&Workers[index]);
        pthread_mutex_lock(&WorkLock);
        if (--CountingWorkers == 0 && !RoundOpen)
            pthread_cond_signal(&WorkDone);
    }
    return NULL;
}

/* The processors this process may run on. */
static int UsableProcessors(void)
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return MAX_JOBS;
}

/* Starts threads up to jobs in all, no more than there are processors
 * to run them; they live as long as the process and block every
 * asynchronous signal, which the main thread takes. The threads there
 * are afterwards, the calling one included. */
static int StartWorkers(int jobs)
{
    static int processors = 0;
    sigset_t all, old;
    if (processors == 0)
        processors = UsableProcessors();
    if (jobs > processors)
        jobs = processors;
    if (jobs > MAX_JOBS)
        jobs = MAX_JOBS;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    while (NumWorkerThreads + 1 < jobs) {
        int index = NumWorkerThreads + 1;
        pthread_t thread;
        if (!ReserveScratch(&Workers[index], 2 * ListCapacity) ||
            pthread_create(&thread, NULL, RunWorker, (void*)(intptr_t)index) != 0)
            break;
        pthread_detach(thread);
        NumWorkerThreads++;
    }
    pthread_sigmask(SIG_SETMASK, &old, NULL);
    for (int i = 1; i <= NumWorkerThreads && i < jobs; i++)
        if (!ReserveScratch(&Workers[i], 2 * ListCapacity))
            return i;
    return NumWorkerThreads + 1 < jobs ? NumWorkerThreads + 1 : jobs;
}

/* Runs CountCandidates on jobs threads, the calling one among them, and
 * returns when all are done. */
static void RunOnThreads(int jobs)
{
    pthread_mutex_lock(&WorkLock);
    RoundWorkers = jobs - 1;
    RoundOpen = 1;
    WorkRound++;
    pthread_cond_broadcast(&WorkReady);
    pthread_mutex_unlock(&WorkLock);
    CountCandidates(&Workers[0]);
    pthread_mutex_lock(&WorkLock);
    RoundOpen = 0;
    while (CountingWorkers > 0)
        pthread_cond_wait(&WorkDone, &WorkLock);
    pthread_mutex_unlock(&WorkLock);
}

#endif

/* ChooseSplitter */

/* The rule itself, for a list of records that are not all pieces of the
 * compile's segments: every candidate counted over the list. */
static LINESEG_TYPE* ChooseOverList(WORKER_TYPE* pw)
{
    int best = INT_MAX, bestposition = 0;
    for (int i = 0; i < ListLength && best > 0; i++) {
        SPLITLINE_TYPE line;
        int count;
        SplitterLine(ListRecords[i].precord, &line);
        count = CountOverList(pw, &line, best);
        if (count < best) {
            best = count;
            bestposition = i;
        }
    }
    return ListRecords[bestposition].precord;
}

/* A list this short is counted in full, record against record, faster
 * than it is gathered. */
#define SHORT_LIST_LENGTH 16

/* Copies a list of up to SHORT_LIST_LENGTH records into ListRecords;
 * 0, with nothing done, for a longer one. Its pieces have no lists of
 * crossings to pass on. */
static int GatherShortList(LINESEG_TYPE* plineseghead)
{
    int n = 0;
    for (LINESEG_TYPE* p = plineseghead; p != NULL; p = p->pnextlineseg)
        if (++n > SHORT_LIST_LENGTH || n > WorkRecords)
            return 0;
    n = 0;
    for (LINESEG_TYPE* p = plineseghead; p != NULL; p = p->pnextlineseg)
        ListRecords[n++].precord = p;
    ListLength = n;
    ListKnown = 0;
    return 1;
}

static void AddWorkCounts(int jobs)
{
    for (int i = 0; i < jobs; i++) {
        SelectionLineTests += Workers[i].linetests;
        SelectionEntryChecks += Workers[i].entrychecks;
        LineTestCount += Workers[i].linetests;
        Workers[i].linetests = 0;
        Workers[i].entrychecks = 0;
    }
}

LINESEG_TYPE* ChooseSplitter(LINESEG_TYPE* plineseghead)
{
    int position;
    LINESEG_TYPE* pchosen;
    if (NodesPlaced == 0 || Generation == 0)
        StartSelection();
    RegisterNewPieces();
    if (GatherShortList(plineseghead)) {
        SelectionPairCount += (unsigned long long)ListLength * (unsigned long long)ListLength;
        pchosen = ChooseOverList(&Workers[0]);
        AddWorkCounts(1);
        return pchosen;
    }
    if (!GatherList(plineseghead)) {
        pchosen = ChooseOverList(&Workers[0]);
        AddWorkCounts(1);
        return pchosen;
    }
    SelectionPairCount += (unsigned long long)ListLength * (unsigned long long)ListLength;
    if (ListLength == 1)
        return plineseghead;
    JobsUsed = 1;
    position = ChooseCandidate();
    AddWorkCounts(JobsUsed);
    return ListRecords[position].precord;
}
