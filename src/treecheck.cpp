#include "src/treecheck.h"

#include <stdlib.h>
#include <string.h>

#include "src/constants.h"
#include "src/model.h"
#include "src/output.h"

/* A piece parameter of 1 in the file */
#define T_ONE 65536

/* Structure */

static int IsNode(const BSPTREEFILE_TYPE* ptree, long slot)
{
    return slot >= 0 && slot < ptree->numnodes;
}

static void CheckNodeFields(BSPTREEFILE_TYPE* ptree, int i)
{
    const TREENODE_TYPE* pnode = &ptree->pnodes[i];
    long children[2] = {pnode->front, pnode->back};
    int outofrange = 0, ownchild = 0;
    if (pnode->startvertex < 0 || pnode->startvertex >= ptree->numvertices || pnode->endvertex < 0 ||
        pnode->endvertex >= ptree->numvertices)
        AddTreeProblem(ptree, pnode->line, "Vertex index out of range", 0);
    if (pnode->tstart < 0 || pnode->tstart > T_ONE || pnode->tend < 0 || pnode->tend > T_ONE)
        AddTreeProblem(ptree, pnode->line, "Piece parameter outside 0 to 65536", 0);
    else if (pnode->tstart > pnode->tend)
        AddTreeProblem(ptree, pnode->line, "Piece starts after its end", 0);
    for (int k = 0; k < 2; k++) {
        if (children[k] != -1 && !IsNode(ptree, children[k]))
            outofrange = 1;
        else if (children[k] == i)
            ownchild = 1;
    }
    if (outofrange)
        AddTreeProblem(ptree, pnode->line, "Child index out of range", 0);
    if (ownchild)
        AddTreeProblem(ptree, pnode->line, "Node is its own child", 0);
}

/* parent[c] is the first node in file order that names c as a child;
 * every further naming is a problem at the line that makes it. */
static void LinkParents(BSPTREEFILE_TYPE* ptree, int* parent)
{
    for (int i = 0; i < ptree->numnodes; i++)
        parent[i] = -1;
    for (int i = 0; i < ptree->numnodes; i++) {
        const TREENODE_TYPE* pnode = &ptree->pnodes[i];
        long children[2] = {pnode->front, pnode->back};
        for (int k = 0; k < 2; k++) {
            int c = (int)children[k];
            if (!IsNode(ptree, c) || c == i)
                continue;
            if (c == 0)
                AddTreeProblem(ptree, pnode->line, "Root node is named as a child", 0);
            else if (parent[c] == i)
                AddTreeProblem(ptree, pnode->line, "Node names the same child twice", 0);
            else if (parent[c] >= 0)
                AddTreeProblem(ptree, pnode->line, "Child already has a parent at line %ld",
                               ptree->pnodes[parent[c]].line);
            else
                parent[c] = i;
        }
    }
}

/* Marks what node 0 reaches through first parents. */
static void ReachFromRoot(const BSPTREEFILE_TYPE* ptree, const int* parent, char* reached, int* stack)
{
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        int i = stack[--top];
        const TREENODE_TYPE* pnode = &ptree->pnodes[i];
        long children[2] = {pnode->front, pnode->back};
        reached[i] = 1;
        for (int k = 0; k < 2; k++)
            if (IsNode(ptree, children[k]) && parent[children[k]] == i)
                stack[top++] = (int)children[k];
    }
}

/* Each part that the root does not reach is reported once: at its top
 * node, or, for a cycle, at the cycle's first line. */
static void ReportUnreached(BSPTREEFILE_TYPE* ptree, const int* parent, const char* reached, int* stamp)
{
    for (int i = 0; i < ptree->numnodes; i++) {
        int j = i, k, first;
        if (reached[i])
            continue;
        if (parent[i] < 0) {
            AddTreeProblem(ptree, ptree->pnodes[i].line, "Node not reached from the root", 0);
            continue;
        }
        while (j >= 0 && stamp[j] == 0) {
            stamp[j] = i + 1;
            j = parent[j];
        }
        if (j < 0 || stamp[j] != i + 1)
            continue;
        first = j;
        for (k = parent[j]; k != j; k = parent[k])
            if (k < first)
                first = k;
        AddTreeProblem(ptree, ptree->pnodes[first].line, "Nodes form a cycle that the root does not reach", 0);
    }
}

void CheckTreeStructure(BSPTREEFILE_TYPE* ptree)
{
    int before = ptree->numproblems;
    int n = ptree->numnodes;
    int* parent;
    int* work;
    char* reached;
    ptree->structuresound = 0;
    if (!ptree->whole || !ptree->nodesread)
        return;
    if (n == 0) {
        AddTreeProblem(ptree, ptree->nodecountline, "Tree has no nodes", 0);
        return;
    }
    for (int i = 0; i < n; i++)
        CheckNodeFields(ptree, i);
    parent = (int*)malloc((size_t)n * sizeof(int));
    work = (int*)calloc((size_t)n, sizeof(int));
    reached = (char*)calloc((size_t)n, 1);
    if (parent == NULL || work == NULL || reached == NULL) {
        ptree->outofmemory = 1;
    } else {
        LinkParents(ptree, parent);
        ReachFromRoot(ptree, parent, reached, work);
        memset(work, 0, (size_t)n * sizeof(int));
        ReportUnreached(ptree, parent, reached, work);
    }
    free(parent);
    free(work);
    free(reached);
    ptree->structuresound = !ptree->outofmemory && ptree->numproblems == before;
}

/* Partition */

/* A node's line and its piece in the file's own units: coordinates in
 * 2^-16, points of pieces in 2^-32 (exact: P * 65536 + (Q - P) * t). */
typedef struct NODEGEOMETRY_TAG {
    long long ax, ay, bx, by; /* the line: start and end vertex */
    long long x0, y0, x1, y1; /* the piece's points at tstart and tend */
    long long span;           /* largest coordinate difference of its whole segment */
    long long magnitude;      /* largest coordinate magnitude of its vertices */
} NODEGEOMETRY_TYPE;

static long long Magnitude(long long v)
{
    return v < 0 ? -v : v;
}

static long long Larger(long long a, long long b)
{
    return a > b ? a : b;
}

static void NodeGeometry(const BSPTREEFILE_TYPE* ptree, const TREENODE_TYPE* pnode, NODEGEOMETRY_TYPE* pgeom)
{
    const TREEVERTEX_TYPE* pp = &ptree->pvertices[pnode->startvertex];
    const TREEVERTEX_TYPE* pq = &ptree->pvertices[pnode->endvertex];
    long long dx = (long long)pq->x - pp->x, dy = (long long)pq->y - pp->y;
    pgeom->ax = pp->x;
    pgeom->ay = pp->y;
    pgeom->bx = pq->x;
    pgeom->by = pq->y;
    pgeom->x0 = (long long)pp->x * T_ONE + dx * pnode->tstart;
    pgeom->y0 = (long long)pp->y * T_ONE + dy * pnode->tstart;
    pgeom->x1 = (long long)pp->x * T_ONE + dx * pnode->tend;
    pgeom->y1 = (long long)pp->y * T_ONE + dy * pnode->tend;
    pgeom->span = Larger(Magnitude(dx), Magnitude(dy));
    pgeom->magnitude = Larger(Larger(Magnitude(pp->x), Magnitude(pp->y)), Larger(Magnitude(pq->x), Magnitude(pq->y)));
}

/* Side value of a piece point (2^-32 units) against a line, exactly, in
 * 2^-48 units: (B - A) x (X - A), negative in front. The operands fit
 * 33 and 51 bits. */
static __int128 SideOfPoint(const NODEGEOMETRY_TYPE* pline, long long x, long long y)
{
    __int128 ux = pline->bx - pline->ax, uy = pline->by - pline->ay;
    __int128 vx = (__int128)x - (__int128)pline->ax * T_ONE, vy = (__int128)y - (__int128)pline->ay * T_ONE;
    return ux * vy - uy * vx;
}

/* How far a point X of a piece D (of the segment P to Q) in a subtree
 * of node K (whose line runs from A to B) may lie on the wrong side of
 * K's line in a tree that the compile made and the writer wrote, as a
 * side value f = (B - A) x (X - A): length times distance, in model
 * units.
 *
 * In the compile (the list's doubles A, B, P, Q and the stored
 * parameters), a piece goes to K's front when its deciding side value is
 * below -0.00001; its other end then lies within the tolerance, or on
 * the same side, or on the line but for the rounding of the crossing
 * parameter; a piece cut at K ends at the crossing. Pieces cut from it
 * further down lie between its ends, and f is affine along a segment, so
 * every piece end of K's front subtree has f <= 0.00001 + r, and of its
 * back subtree f >= -0.00001 - r. r is the compile's own rounding (the
 * point, the normal, the side value and the crossing parameter, each a
 * long double expression rounded once to double), below
 * 2^-46 * M * |B - A|_1 for coordinates up to M.
 *
 * The file moves every coordinate by at most d = 1.5 units of 2^-16
 * (fixed() is the nearest value, halves up, but truncates negative ones
 * toward zero, up to one unit above the nearest) and every parameter by
 * at most e = 0.5 units (parameters are never negative). With u = B - A
 * and v = X - A, whose errors are |du|_1 <= 4d and
 * |dv|_inf <= 2d + |Q - P|_inf e <= 2d + (|Q' - P'|_inf + 2d) e,
 * |a x b| <= |a|_1 |b|_inf gives for the file's values u', v'
 *   |f' - f| <= |du|_1 |v'|_inf + |u'|_1 |dv|_inf + 3 |du|_1 |dv|_inf.
 * The bound is the tolerance, plus that, plus 2^-40 (|u'|_1 + 4d)(M + 1),
 * which covers r 64 times over and the long double arithmetic here too.
 * So no tree that the compile writes raises a false alarm, and a piece
 * clearly on the wrong side is caught: for coordinates in the hundreds
 * and a splitter one unit long the bound is a distance of about 0.02. */
static long double PartitionBound(const NODEGEOMETRY_TYPE* pline, const NODEGEOMETRY_TYPE* ppiece, long long x,
                                  long long y)
{
    const long double unit = 1.0L / T_ONE;
    const long double d = 1.5L * unit;
    const long double e = 0.5L * unit;
    long double u1 = (long double)(Magnitude(pline->bx - pline->ax) + Magnitude(pline->by - pline->ay)) * unit;
    long double vinf =
        (long double)Larger(Magnitude(x - pline->ax * T_ONE), Magnitude(y - pline->ay * T_ONE)) * unit * unit;
    long double dvinf = 2.0L * d + ((long double)ppiece->span * unit + 2.0L * d) * e;
    long double largest = (long double)Larger(pline->magnitude, ppiece->magnitude) * unit + d;
    long double rounding = 4.0L * d * vinf + u1 * dvinf + 3.0L * 4.0L * d * dvinf;
    long double compile = (u1 + 4.0L * d) * (largest + 1.0L) / 1099511627776.0L; /* 2^-40 */
    return (long double)ON_LINE_TOLERANCE + rounding + compile;
}

/* How far past the line, in units of the bound, a point lies on the
 * side given: above 1 is a fault. */
static int PointBeyondLine(const NODEGEOMETRY_TYPE* pline, const NODEGEOMETRY_TYPE* ppiece, long long x, long long y,
                           int front)
{
    /* 2^48: side values are in 2^-48 units */
    long double side = (long double)SideOfPoint(pline, x, y) / 281474976710656.0L;
    long double bound = PartitionBound(pline, ppiece, x, y);
    return front ? side > bound : side < -bound;
}

typedef struct PARTITIONWALK_TAG {
    int node;
    int depth;
    int front; /* the side of its parent it hangs on */
} PARTITIONWALK_TYPE;

static void CheckAgainstAncestors(BSPTREEFILE_TYPE* ptree, const NODEGEOMETRY_TYPE* pgeom, const int* path,
                                  const char* pathfront, int depth, char* reported)
{
    int i = path[depth];
    const NODEGEOMETRY_TYPE* ppiece = &pgeom[i];
    for (int j = 0; j < depth; j++) {
        int k = path[j];
        int front = pathfront[j];
        char* pflag = &reported[2 * k + front];
        if (*pflag)
            continue;
        if (PointBeyondLine(&pgeom[k], ppiece, ppiece->x0, ppiece->y0, front) ||
            PointBeyondLine(&pgeom[k], ppiece, ppiece->x1, ppiece->y1, front)) {
            *pflag = 1;
            AddTreeProblem(ptree, ptree->pnodes[k].line,
                           front ? "Front subtree reaches behind this node's line at line %ld"
                                 : "Back subtree reaches in front of this node's line at line %ld",
                           ptree->pnodes[i].line);
        }
    }
}

void CheckTreePartition(BSPTREEFILE_TYPE* ptree)
{
    int n = ptree->numnodes;
    NODEGEOMETRY_TYPE* pgeom;
    PARTITIONWALK_TYPE* pstack;
    int* path;
    char* pathfront;
    char* reported;
    int top = 0;
    if (!ptree->structuresound || !ptree->verticesread)
        return;
    pgeom = (NODEGEOMETRY_TYPE*)malloc((size_t)n * sizeof *pgeom);
    pstack = (PARTITIONWALK_TYPE*)malloc((size_t)n * sizeof *pstack);
    path = (int*)malloc((size_t)n * sizeof *path);
    pathfront = (char*)calloc((size_t)n, 1);
    reported = (char*)calloc(2 * (size_t)n, 1);
    if (pgeom == NULL || pstack == NULL || path == NULL || pathfront == NULL || reported == NULL) {
        ptree->outofmemory = 1;
    } else {
        for (int i = 0; i < n; i++)
            NodeGeometry(ptree, &ptree->pnodes[i], &pgeom[i]);
        /* Pre-order, front first; path holds the ancestors of the node
         * taken, and pathfront the side of each that it lies on. */
        pstack[top].node = 0;
        pstack[top].depth = 0;
        pstack[top].front = 0;
        top++;
        while (top > 0) {
            PARTITIONWALK_TYPE walk = pstack[--top];
            const TREENODE_TYPE* pnode = &ptree->pnodes[walk.node];
            path[walk.depth] = walk.node;
            if (walk.depth > 0)
                pathfront[walk.depth - 1] = (char)walk.front;
            CheckAgainstAncestors(ptree, pgeom, path, pathfront, walk.depth, reported);
            if (pnode->back >= 0) {
                pstack[top].node = (int)pnode->back;
                pstack[top].depth = walk.depth + 1;
                pstack[top].front = 0;
                top++;
            }
            if (pnode->front >= 0) {
                pstack[top].node = (int)pnode->front;
                pstack[top].depth = walk.depth + 1;
                pstack[top].front = 1;
                top++;
            }
        }
    }
    free(pgeom);
    free(pstack);
    free(path);
    free(pathfront);
    free(reported);
}

/* Agreement with the line list */

/* What a piece carries from its segment, as the file holds it. */
typedef struct PIECEKEY_TAG {
    long startvertex, endvertex, walltop, wallbottom, color;
} PIECEKEY_TYPE;

typedef struct LISTKEY_TAG {
    PIECEKEY_TYPE key;
    int segment; /* its index in the list */
    int covered; /* some node carries it */
} LISTKEY_TYPE;

static int CompareLong(long a, long b)
{
    return a < b ? -1 : a > b;
}

static int CompareKeys(const PIECEKEY_TYPE* pa, const PIECEKEY_TYPE* pb)
{
    int c;
    if ((c = CompareLong(pa->startvertex, pb->startvertex)) != 0 || (c = CompareLong(pa->endvertex, pb->endvertex)) != 0 ||
        (c = CompareLong(pa->walltop, pb->walltop)) != 0 || (c = CompareLong(pa->wallbottom, pb->wallbottom)) != 0)
        return c;
    return CompareLong(pa->color, pb->color);
}

static int CompareListKeys(const void* pa, const void* pb)
{
    const LISTKEY_TYPE* a = (const LISTKEY_TYPE*)pa;
    const LISTKEY_TYPE* b = (const LISTKEY_TYPE*)pb;
    int c = CompareKeys(&a->key, &b->key);
    return c != 0 ? c : a->segment - b->segment;
}

static void NodeKey(const TREENODE_TYPE* pnode, PIECEKEY_TYPE* pkey)
{
    pkey->startvertex = pnode->startvertex;
    pkey->endvertex = pnode->endvertex;
    pkey->walltop = pnode->walltop;
    pkey->wallbottom = pnode->wallbottom;
    pkey->color = pnode->color;
}

/* A node by its key, to gather the pieces of each segment. */
typedef struct NODEKEY_TAG {
    PIECEKEY_TYPE key;
    int node;
} NODEKEY_TYPE;

static int CompareNodeKeys(const void* pa, const void* pb)
{
    const NODEKEY_TYPE* a = (const NODEKEY_TYPE*)pa;
    const NODEKEY_TYPE* b = (const NODEKEY_TYPE*)pb;
    int c = CompareKeys(&a->key, &b->key);
    return c != 0 ? c : a->node - b->node;
}

static int CompareLongValues(const void* pa, const void* pb)
{
    return CompareLong(*(const long*)pa, *(const long*)pb);
}

/* How many of the sorted values equal v. */
static int CountValue(const long* values, int count, long v)
{
    int lo = 0, hi = count, first, n = 0;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (values[mid] < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    first = lo;
    while (first + n < count && values[first + n] == v)
        n++;
    return n;
}

/* The pieces nodes[0..count) of one segment with copies copies must
 * run as copies chains from 0 to 65536: at every value as many pieces
 * start as end, but copies more start at 0 and copies more end at
 * 65536. Pieces run forward, so no chain can loop; a piece whose ends
 * rounded to one value starts and ends at it. work holds 2 * count
 * values. */
static int ChainBalance(const long* starts, const long* ends, int count, long v, int copies)
{
    int balance = CountValue(starts, count, v) - CountValue(ends, count, v);
    return balance - (v == 0 ? copies : 0) + (v == T_ONE ? copies : 0);
}

static void CheckCover(BSPTREEFILE_TYPE* ptree, const NODEKEY_TYPE* nodes, int count, int copies, long* work)
{
    long* starts = work;
    long* ends = work + count;
    for (int i = 0; i < count; i++) {
        starts[i] = ptree->pnodes[nodes[i].node].tstart;
        ends[i] = ptree->pnodes[nodes[i].node].tend;
    }
    qsort(starts, (size_t)count, sizeof *starts, CompareLongValues);
    qsort(ends, (size_t)count, sizeof *ends, CompareLongValues);
    for (int i = 0; i < count; i++) {
        const TREENODE_TYPE* pnode = &ptree->pnodes[nodes[i].node];
        if (ChainBalance(starts, ends, count, pnode->tstart, copies) != 0 ||
            ChainBalance(starts, ends, count, pnode->tend, copies) != 0)
            AddTreeProblem(ptree, pnode->line, "Piece does not meet the pieces beside it on its segment", 0);
    }
}

static void CheckVerticesAgainstList(BSPTREEFILE_TYPE* ptree)
{
    int n = ptree->numvertices < realnumvertices ? ptree->numvertices : realnumvertices;
    if (ptree->numvertices != realnumvertices)
        AddTreeProblem(ptree, ptree->vertexcountline, "Vertex count differs from the line list's %ld",
                       realnumvertices);
    for (int i = 0; i < n; i++) {
        int okx, oky;
        long x = FixedPoint(pvertexlist[i].x, &okx);
        long y = FixedPoint(pvertexlist[i].y, &oky);
        if (!okx || !oky || x != ptree->pvertices[i].x || y != ptree->pvertices[i].y)
            AddTreeProblem(ptree, ptree->pvertices[i].line, "Vertex differs from the line list's", 0);
    }
}

/* The list's segments as keys, sorted; a segment whose values have no
 * 16.16 form gets a key that no node can carry. */
static void ListKeys(LISTKEY_TYPE* pkeys)
{
    for (int i = 0; i < numlinesegs; i++) {
        const LINESEG_TYPE* psegment = &plineseglist[i];
        int oktop, okbottom;
        pkeys[i].key.startvertex = psegment->startvertex;
        pkeys[i].key.endvertex = psegment->endvertex;
        pkeys[i].key.walltop = FixedPoint(psegment->walltop, &oktop);
        pkeys[i].key.wallbottom = FixedPoint(psegment->wallbottom, &okbottom);
        pkeys[i].key.color = psegment->color;
        if (!oktop || !okbottom)
            pkeys[i].key.startvertex = -1;
        pkeys[i].segment = i;
        pkeys[i].covered = 0;
    }
    qsort(pkeys, (size_t)numlinesegs, sizeof *pkeys, CompareListKeys);
}

/* The first list key equal to pkey, or numlinesegs. */
static int FindListKey(const LISTKEY_TYPE* pkeys, const PIECEKEY_TYPE* pkey)
{
    int lo = 0, hi = numlinesegs;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareKeys(&pkeys[mid].key, pkey) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < numlinesegs && CompareKeys(&pkeys[lo].key, pkey) == 0 ? lo : numlinesegs;
}

static void CheckNodesAgainstList(BSPTREEFILE_TYPE* ptree, LISTKEY_TYPE* pkeys, NODEKEY_TYPE* pnodekeys, long* work)
{
    int n = ptree->numnodes;
    for (int i = 0; i < n; i++) {
        NodeKey(&ptree->pnodes[i], &pnodekeys[i].key);
        pnodekeys[i].node = i;
    }
    qsort(pnodekeys, (size_t)n, sizeof *pnodekeys, CompareNodeKeys);
    for (int first = 0, next; first < n; first = next) {
        const PIECEKEY_TYPE* pkey = &pnodekeys[first].key;
        int at, copies = 0;
        for (next = first + 1; next < n && CompareKeys(pkey, &pnodekeys[next].key) == 0; next++)
            ;
        at = FindListKey(pkeys, pkey);
        while (at + copies < numlinesegs && CompareKeys(&pkeys[at + copies].key, pkey) == 0) {
            pkeys[at + copies].covered = 1;
            copies++;
        }
        if (copies == 0) {
            for (int i = first; i < next; i++)
                AddTreeProblem(ptree, ptree->pnodes[pnodekeys[i].node].line,
                               "Node is no piece of a segment of the line list", 0);
            continue;
        }
        CheckCover(ptree, pnodekeys + first, next - first, copies, work);
    }
    for (int i = 0; i < numlinesegs; i++)
        if (!pkeys[i].covered && (i == 0 || CompareKeys(&pkeys[i - 1].key, &pkeys[i].key) != 0))
            AddTreeProblem(ptree, ptree->nodecountline, "Segment %ld of the line list has no piece in the tree",
                           pkeys[i].segment + 1);
}

void CheckTreeAgainstList(BSPTREEFILE_TYPE* ptree)
{
    LISTKEY_TYPE* pkeys;
    NODEKEY_TYPE* pnodekeys;
    long* work;
    if (!ptree->whole)
        return;
    if (ptree->verticesread)
        CheckVerticesAgainstList(ptree);
    if (!ptree->nodesread)
        return;
    pkeys = (LISTKEY_TYPE*)malloc(((size_t)numlinesegs + 1) * sizeof *pkeys);
    pnodekeys = (NODEKEY_TYPE*)malloc(((size_t)ptree->numnodes + 1) * sizeof *pnodekeys);
    work = (long*)malloc((2 * (size_t)ptree->numnodes + 1) * sizeof *work);
    if (pkeys == NULL || pnodekeys == NULL || work == NULL) {
        ptree->outofmemory = 1;
    } else {
        ListKeys(pkeys);
        CheckNodesAgainstList(ptree, pkeys, pnodekeys, work);
    }
    free(pkeys);
    free(pnodekeys);
    free(work);
}

void CheckBSPTree(BSPTREEFILE_TYPE* ptree, int withlist)
{
    CheckTreeStructure(ptree);
    if (withlist)
        CheckTreeAgainstList(ptree);
    CheckTreePartition(ptree);
}

/* Measures */

typedef struct SUBTREEMEASURE_TAG {
    int nodes, leaves, height;
    double leafdepths;
} SUBTREEMEASURE_TYPE;

/* The nodes below start (at depth depth) not yet marked. */
static void MeasureSubtree(const BSPTREEFILE_TYPE* ptree, long start, int depth, char* marked, int* stack,
                           SUBTREEMEASURE_TYPE* pmeasure)
{
    int top = 0;
    memset(pmeasure, 0, sizeof *pmeasure);
    if (!IsNode(ptree, start) || marked[start])
        return;
    marked[start] = 1;
    stack[top++] = (int)start;
    stack[top++] = depth;
    while (top > 0) {
        int d = stack[--top];
        int i = stack[--top];
        const TREENODE_TYPE* pnode = &ptree->pnodes[i];
        long children[2] = {pnode->front, pnode->back};
        pmeasure->nodes++;
        if (d - depth + 1 > pmeasure->height)
            pmeasure->height = d - depth + 1;
        if (pnode->front == -1 && pnode->back == -1) {
            pmeasure->leaves++;
            pmeasure->leafdepths += d;
        }
        for (int k = 0; k < 2; k++) {
            if (IsNode(ptree, children[k]) && !marked[children[k]]) {
                marked[children[k]] = 1;
                stack[top++] = (int)children[k];
                stack[top++] = d + 1;
            }
        }
    }
}

void MeasureBSPTree(const BSPTREEFILE_TYPE* ptree, TREESTATS_TYPE* pstats)
{
    int n = ptree->numnodes;
    char* marked;
    int* stack;
    memset(pstats, 0, sizeof *pstats);
    /* A piece so short that both its ends were written as 0 is no
     * segment's first. */
    for (int i = 0; i < n; i++)
        pstats->segments += (ptree->pnodes[i].tstart == 0) - (ptree->pnodes[i].tend == 0);
    if (n == 0)
        return;
    marked = (char*)calloc((size_t)n, 1);
    stack = (int*)malloc(2 * (size_t)n * sizeof *stack);
    if (marked != NULL && stack != NULL) {
        SUBTREEMEASURE_TYPE front, back;
        marked[0] = 1;
        MeasureSubtree(ptree, ptree->pnodes[0].front, 2, marked, stack, &front);
        MeasureSubtree(ptree, ptree->pnodes[0].back, 2, marked, stack, &back);
        pstats->nodes = 1 + front.nodes + back.nodes;
        pstats->depth = 1 + (front.height > back.height ? front.height : back.height);
        pstats->frontnodes = front.nodes;
        pstats->frontheight = front.height;
        pstats->backnodes = back.nodes;
        pstats->backheight = back.height;
        if (front.nodes + back.nodes == 0) {
            pstats->leaves = 1;
            pstats->meanleafdepth = 1.0;
        } else {
            pstats->leaves = front.leaves + back.leaves;
            pstats->meanleafdepth = pstats->leaves > 0 ? (front.leafdepths + back.leafdepths) / pstats->leaves : 0.0;
        }
    }
    free(marked);
    free(stack);
}

/* Differences */

static int SameNode(const TREENODE_TYPE* pa, const TREENODE_TYPE* pb)
{
    return pa->startvertex == pb->startvertex && pa->endvertex == pb->endvertex && pa->walltop == pb->walltop &&
           pa->wallbottom == pb->wallbottom && pa->tstart == pb->tstart && pa->tend == pb->tend &&
           pa->front == pb->front && pa->back == pb->back && pa->color == pb->color;
}

int FindTreeDifference(const BSPTREEFILE_TYPE* pa, const BSPTREEFILE_TYPE* pb, int* pindex)
{
    *pindex = 0;
    if (pa->numvertices != pb->numvertices)
        return TREES_DIFFER_IN_VERTEX_COUNT;
    for (int i = 0; i < pa->numvertices; i++) {
        if (pa->pvertices[i].x != pb->pvertices[i].x || pa->pvertices[i].y != pb->pvertices[i].y) {
            *pindex = i;
            return TREES_DIFFER_IN_VERTEX;
        }
    }
    if (pa->numnodes != pb->numnodes)
        return TREES_DIFFER_IN_NODE_COUNT;
    for (int i = 0; i < pa->numnodes; i++) {
        if (!SameNode(&pa->pnodes[i], &pb->pnodes[i])) {
            *pindex = i;
            return TREES_DIFFER_IN_NODE;
        }
    }
    return TREES_SAME;
}
