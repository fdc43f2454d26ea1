/*
 * Reads a BSP tree text file into memory, formats single lines in the same form, and loads a read
 * tree into the model's vertex and line segment pools. ReadBSPTreeFile takes the whole stream into
 * one buffer, then ReadSections walks it line by line through header, vertices, nodes and trailer.
 * The helpers share one TREEPARSE_TYPE, whose text part holds the position and the line last
 * taken, and a return of 0 stops the walk. Faults in the content do not become return codes but
 * are collected with their line numbers by AddTreeProblem. PlaceBSPTree is a later step that works
 * from the filled BSPTREEFILE_TYPE, which stays allocated until FreeBSPTreeFile.
 */
#include "src/treefile.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "src/compiler.h"
#include "src/model.h"

// ExpectRule's problem text states the length of this string, so the two must change together.
#define TREE_RULE "------------------------------"
#define TREE_HEADER "2D BSP Tree Version, "
#define VERTEX_COUNT_PREFIX "# vertices:, "
#define NODE_COUNT_PREFIX "# nodes:, "
#define FORMAT_VERSION 1

/* Problems */

void AddTreeProblem(BSPTREEFILE_TYPE* ptree, long line, const char* text, long argument)
{
    // The array grows 16, 32, 64 and so on. Only the pointer to the text is stored, so a caller
    // must pass a string that outlives the tree, such as a literal; a %ld in it stands for the
    // argument.
    if (ptree->numproblems == ptree->problemsize) {
        int size = ptree->problemsize == 0 ? 16 : 2 * ptree->problemsize;
        TREEPROBLEM_TYPE* pnew = (TREEPROBLEM_TYPE*)realloc(ptree->pproblems, (size_t)size * sizeof *pnew);
        // The old array is still valid and still owned by ptree, so the problems recorded so far
        // survive. The flag makes ReadBSPTreeFile report the lost one as TREEFILE_NO_MEMORY.
        if (pnew == NULL) {
            ptree->outofmemory = 1;
            return;
        }
        ptree->pproblems = pnew;
        ptree->problemsize = size;
    }
    ptree->pproblems[ptree->numproblems].line = line;
    ptree->pproblems[ptree->numproblems].text = text;
    ptree->pproblems[ptree->numproblems].argument = argument;
    ptree->numproblems++;
}

void FreeBSPTreeFile(BSPTREEFILE_TYPE* ptree)
{
    free(ptree->pvertices);
    free(ptree->pnodes);
    free(ptree->pproblems);
    // Clearing the pointers and counts makes a second call harmless and leaves an empty tree.
    memset(ptree, 0, sizeof *ptree);
}

/* The text, read whole, and the lines taken from it */

typedef struct TREETEXT_TAG {
    char* text;
    size_t length;
    size_t pos;
    long line;       /* the line last taken */
    // Points into the text buffer and is not terminated by a null, so it must be used with
    // takelength and not after the buffer is freed.
    const char* ptake; /* that line, without its line end */
    size_t takelength;
    int ended;       /* 0 when it is a last line without a line end */
} TREETEXT_TYPE;

// Fills the buffer until fread returns 0; a short read does not end the loop. On failure the
// buffer stays in ptext->text, and ReadBSPTreeFile frees it for every outcome.
static int ReadWholeStream(FILE* infile, TREETEXT_TYPE* ptext)
{
    size_t size = 65536;
    ptext->text = (char*)malloc(size);
    ptext->length = 0;
    if (ptext->text == NULL)
        return TREEFILE_NO_MEMORY;
    for (;;) {
        size_t n;
        // Growing before the read keeps the requested size above zero. With a full buffer fread
        // would be asked for 0 bytes, return 0 and look like the end of the file.
        if (ptext->length == size) {
            char* pnew = (char*)realloc(ptext->text, 2 * size);
            if (pnew == NULL)
                return TREEFILE_NO_MEMORY;
            ptext->text = pnew;
            size *= 2;
        }
        n = fread(ptext->text + ptext->length, 1, size - ptext->length, infile);
        ptext->length += n;
        if (n == 0) {
            if (ferror(infile)) {
                // Leaves the caller a nonzero errno to report even when the library set none.
                if (errno == 0)
                    errno = EIO;
                return TREEFILE_READ_ERROR;
            }
            return TREEFILE_READ;
        }
    }
}

/* Takes the next line; 0 at the end of the text. */
static int TakeLine(TREETEXT_TYPE* ptext)
{
    const char* pstart;
    const char* pend;
    if (ptext->pos >= ptext->length)
        return 0;
    pstart = ptext->text + ptext->pos;
    pend = (const char*)memchr(pstart, '\n', ptext->length - ptext->pos);
    ptext->line++;
    ptext->ptake = pstart;
    // The last line has no line end. Moving pos to the end makes the next call return 0, and ended
    // lets the caller decide whether such a line is acceptable.
    if (pend == NULL) {
        ptext->takelength = ptext->length - ptext->pos;
        ptext->ended = 0;
        ptext->pos = ptext->length;
        return 1;
    }
    ptext->takelength = (size_t)(pend - pstart);
    ptext->ended = 1;
    // The position must move before the carriage return is trimmed. For "ab\r\n" takelength is 3
    // here, pos moves by 4, and only then does the length drop to 2.
    ptext->pos += ptext->takelength + 1;
    if (ptext->takelength > 0 && pstart[ptext->takelength - 1] == '\r')
        ptext->takelength--;
    return 1;
}

/* The next line would begin with this. */
static int NextLineStartsWith(const TREETEXT_TYPE* ptext, const char* prefix)
{
    // Looks ahead without taking the line. At the end of the text the length test fails, so the
    // section loops go on to TakeWholeLine, which reports the missing trailer.
    size_t n = strlen(prefix);
    return ptext->length - ptext->pos >= n && memcmp(ptext->text + ptext->pos, prefix, n) == 0;
}

static int TakenIs(const TREETEXT_TYPE* ptext, const char* text)
{
    return ptext->takelength == strlen(text) && memcmp(ptext->ptake, text, ptext->takelength) == 0;
}

/* Numbers */

enum { FIELD_OK, FIELD_RANGE, FIELD_FRACTION, FIELD_BAD };

static int IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/* A decimal number with a fraction or an exponent: a value that is no
 * integer, as against text that is no number at all. */
static int IsDecimalFraction(const char* p, size_t n)
{
    size_t i = 0, digits = 0;
    int fraction = 0;
    if (i < n && p[i] == '-')
        i++;
    for (; i < n && IsDigit(p[i]); i++)
        digits++;
    if (i < n && p[i] == '.') {
        fraction = 1;
        for (i++; i < n && IsDigit(p[i]); i++)
            digits++;
    }
    // Digits may stand on either side of the point, so "1." and ".5" pass while "." and "-" do
    // not.
    if (digits == 0)
        return 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        size_t exponent = 0;
        fraction = 1;
        i++;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            i++;
        for (; i < n && IsDigit(p[i]); i++)
            exponent++;
        if (exponent == 0)
            return 0;
    }
    // A plain integer gives 0 here because no point or exponent was seen; "1.5" and "2e3" give 1,
    // "1.5x" gives 0.
    return fraction && i == n;
}

/* One field in the writer's form: plain decimal, a minus sign when
 * negative, no plus sign, no leading zeros, within 32 bits. */
static int ParseField(const char* p, size_t n, long* pvalue)
{
    // Writes *pvalue only for FIELD_OK, so after any other outcome the caller's initial value
    // stands.
    size_t i = 0, first;
    long long value = 0;
    if (i < n && p[i] == '-')
        i++;
    first = i;
    while (i < n && IsDigit(p[i]))
        i++;
    if (i != n || i == first)
        return IsDecimalFraction(p, n) ? FIELD_FRACTION : FIELD_BAD;
    /* Leading zeros, and "-0", are never written. */
    if (p[first] == '0' && (n - first > 1 || first > 0))
        return FIELD_BAD;
    // Ten digits are enough for any 32-bit value, and the limit keeps the sum below from
    // overflowing a long long: the largest it can reach is 9999999999.
    if (n - first > 10)
        return FIELD_RANGE;
    for (i = first; i < n; i++)
        value = value * 10 + (p[i] - '0');
    if (first > 0)
        value = -value;
    // Tested after the sign is applied, since the range is lopsided: -2147483648 passes and
    // 2147483648 does not.
    if (value < -2147483647LL - 1 || value > 2147483647LL)
        return FIELD_RANGE;
    *pvalue = (long)value;
    return FIELD_OK;
}

/* Fields joined by the separators given ("," or ", "), the last running
 * to the end of the text. The problem of the first field or separator
 * that is not as written, or null. */
static const char* ParseFields(const char* p, size_t n, const char* const* separators, int count, long* values,
                               const char* unreadable)
{
    // An unreadable field or separator returns at once and outranks the milder problems, even one
    // found earlier in the line. A fraction or an out-of-range number is only remembered, the
    // first one winning, so that the rest of the line is still parsed.
    size_t pos = 0;
    const char* problem = NULL;
    for (int i = 0; i < count; i++) {
        size_t end = pos;
        int outcome;
        if (i < count - 1) {
            while (end < n && p[end] != ',')
                end++;
            if (end == n)
                return unreadable;
        } else {
            // The last field takes the rest of the line, so a surplus field puts a comma inside it
            // and makes the line unreadable.
            end = n;
        }
        outcome = ParseField(p + pos, end - pos, &values[i]);
        if (outcome == FIELD_BAD)
            return unreadable;
        if (outcome == FIELD_FRACTION && problem == NULL)
            problem = "Value is not an integer";
        if (outcome == FIELD_RANGE && problem == NULL)
            problem = "Number out of 32-bit range";
        if (i < count - 1) {
            size_t seplength = strlen(separators[i]);
            // The scan stops at the comma alone; this compares the whole separator. In "3,4,0" the
            // second one must be ", " but the text has ",0", so the line is unreadable.
            if (n - end < seplength || memcmp(p + end, separators[i], seplength) != 0)
                return unreadable;
            pos = end + seplength;
        }
    }
    return problem;
}

/* The reading itself */

typedef struct TREEPARSE_TAG {
    TREETEXT_TYPE text;
    BSPTREEFILE_TYPE* ptree;
    int truncated;
} TREEPARSE_TYPE;

static void Truncated(TREEPARSE_TYPE* pparse, long line)
{
    pparse->truncated = 1;
    AddTreeProblem(pparse->ptree, line, "File ends before its trailer", 0);
}

/* Takes the next line, which must be there and whole; a last line
 * without a line end counts as missing, unless it is the file's last. 0
 * when the file ends instead. */
static int TakeWholeLine(TREEPARSE_TYPE* pparse, int last)
{
    if (!TakeLine(&pparse->text)) {
        Truncated(pparse, pparse->text.line + 1);
        return 0;
    }
    if (!pparse->text.ended && !last) {
        Truncated(pparse, pparse->text.line);
        return 0;
    }
    return 1;
}

/* A line of fixed text. 0 when the file ends before it. */
static int ExpectLine(TREEPARSE_TYPE* pparse, const char* text, const char* problem, int last)
{
    if (!TakeWholeLine(pparse, last))
        return 0;
    // Wrong text is recorded but reading goes on, because the line was there and the next one can
    // still be checked.
    if (!TakenIs(&pparse->text, text))
        AddTreeProblem(pparse->ptree, pparse->text.line, problem, 0);
    // Reached only with last set, since TakeWholeLine refuses an unended line otherwise.
    if (!pparse->text.ended)
        AddTreeProblem(pparse->ptree, pparse->text.line, "Last line has no line end", 0);
    return 1;
}

static int ExpectRule(TREEPARSE_TYPE* pparse, int last)
{
    return ExpectLine(pparse, TREE_RULE, "Expected a rule of 30 hyphens", last);
}

/* A count line: prefix and a number of zero or more; -1 when it does not
 * read. 0 when the file ends before it. */
static int ReadCount(TREEPARSE_TYPE* pparse, const char* prefix, const char* problem, long* pcount, long* pline)
{
    size_t n = strlen(prefix);
    const TREETEXT_TYPE* ptext = &pparse->text;
    *pcount = -1;
    if (!TakeWholeLine(pparse, 0))
        return 0;
    *pline = ptext->line;
    // The length test comes first so that neither memcmp nor the subtraction runs past a short
    // line. A negative number parses but is turned into -1 below, which CheckCount skips, so a bad
    // count gives one problem and not two.
    if (ptext->takelength < n || memcmp(ptext->ptake, prefix, n) != 0 ||
        ParseField(ptext->ptake + n, ptext->takelength - n, pcount) != FIELD_OK || *pcount < 0) {
        *pcount = -1;
        AddTreeProblem(pparse->ptree, ptext->line, problem, 0);
    }
    return 1;
}

static int AppendVertex(BSPTREEFILE_TYPE* ptree, int* psize, const TREEVERTEX_TYPE* pvertex)
{
    if (ptree->numvertices == *psize) {
        int size = *psize == 0 ? 64 : 2 * *psize;
        TREEVERTEX_TYPE* pnew;
        // Tests the capacity before doubling, so this only bounds the growth; PlaceBSPTree applies
        // the exact limit. The callers treat this refusal like a failed realloc and set
        // outofmemory.
        if (*psize > MAX_POOL_RECORDS)
            return 0;
        pnew = (TREEVERTEX_TYPE*)realloc(ptree->pvertices, (size_t)size * sizeof *pnew);
        if (pnew == NULL)
            return 0;
        ptree->pvertices = pnew;
        *psize = size;
    }
    ptree->pvertices[ptree->numvertices++] = *pvertex;
    return 1;
}

static int AppendNode(BSPTREEFILE_TYPE* ptree, int* psize, const TREENODE_TYPE* pnode)
{
    if (ptree->numnodes == *psize) {
        int size = *psize == 0 ? 64 : 2 * *psize;
        TREENODE_TYPE* pnew;
        // Same growth and same bound as in AppendVertex.
        if (*psize > MAX_POOL_RECORDS)
            return 0;
        pnew = (TREENODE_TYPE*)realloc(ptree->pnodes, (size_t)size * sizeof *pnew);
        if (pnew == NULL)
            return 0;
        ptree->pnodes = pnew;
        *psize = size;
    }
    ptree->pnodes[ptree->numnodes++] = *pnode;
    return 1;
}

/* Section lines run up to the next line that begins like a rule. 0 when
 * the file ends first or memory ran out. */
static int ReadVertexLines(TREEPARSE_TYPE* pparse)
{
    static const char* const separators[] = {","};
    BSPTREEFILE_TYPE* ptree = pparse->ptree;
    int size = 0;
    // Assumed until a line fails to parse; ReadBSPTreeFile takes it back if the file turns out not
    // to be whole.
    ptree->verticesread = 1;
    // No number can begin with two hyphens, so a damaged rule still ends the section and is then
    // reported by ExpectRule instead of as a bad vertex.
    while (!NextLineStartsWith(&pparse->text, "--")) {
        TREEVERTEX_TYPE vertex;
        long values[2] = {0, 0};
        const char* problem;
        if (!TakeWholeLine(pparse, 0))
            return 0;
        problem = ParseFields(pparse->text.ptake, pparse->text.takelength, separators, 2, values,
                              "Unreadable vertex line");
        if (problem != NULL) {
            AddTreeProblem(ptree, pparse->text.line, problem, 0);
            ptree->verticesread = 0;
        }
        // A line with a problem is stored too, with 0 for the fields that did not parse. Dropping
        // it would shift the index of every later vertex, and the nodes refer to vertices by
        // index.
        vertex.x = values[0];
        vertex.y = values[1];
        vertex.line = pparse->text.line;
        if (!AppendVertex(ptree, &size, &vertex)) {
            ptree->outofmemory = 1;
            return 0;
        }
    }
    return 1;
}

static int ReadNodeLines(TREEPARSE_TYPE* pparse)
{
    // The first eight fields form pairs: a bare comma inside a pair, a comma and a space after it.
    // FormatTreeNodeLine must keep the same pattern.
    static const char* const separators[] = {",", ", ", ",", ", ", ",", ", ", ",", ", "};
    BSPTREEFILE_TYPE* ptree = pparse->ptree;
    int size = 0;
    ptree->nodesread = 1;
    while (!NextLineStartsWith(&pparse->text, "--")) {
        TREENODE_TYPE node;
        long values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        const char* problem;
        if (!TakeWholeLine(pparse, 0))
            return 0;
        problem = ParseFields(pparse->text.ptake, pparse->text.takelength, separators, 9, values,
                              "Unreadable node line");
        if (problem != NULL) {
            AddTreeProblem(ptree, pparse->text.line, problem, 0);
            ptree->nodesread = 0;
        }
        // The order of the values is the order of the fields in the line. As with vertices, a bad
        // line keeps its place, because front and back are node indices.
        node.startvertex = values[0];
        node.endvertex = values[1];
        node.walltop = values[2];
        node.wallbottom = values[3];
        node.tstart = values[4];
        node.tend = values[5];
        node.front = values[6];
        node.back = values[7];
        node.color = values[8];
        node.line = pparse->text.line;
        if (!AppendNode(ptree, &size, &node)) {
            ptree->outofmemory = 1;
            return 0;
        }
    }
    return 1;
}

/* A count that the lines do not bear out. */
static void CheckCount(BSPTREEFILE_TYPE* ptree, long count, int lines, long line, const char* problem)
{
    // The number of lines found goes along as the argument for the %ld in the problem text.
    if (count >= 0 && count != lines)
        AddTreeProblem(ptree, line, problem, lines);
}

/* The header; 0 when nothing after it can be read as this format. */
static int ReadHeader(TREEPARSE_TYPE* pparse)
{
    size_t n = strlen(TREE_HEADER);
    const TREETEXT_TYPE* ptext = &pparse->text;
    // An empty file fails at TakeLine, and the length test guards the comparison. The version is
    // parsed straight into the tree and stays 0 if it does not read.
    if (!TakeLine(&pparse->text) || ptext->takelength < n || memcmp(ptext->ptake, TREE_HEADER, n) != 0 ||
        ParseField(ptext->ptake + n, ptext->takelength - n, &pparse->ptree->version) != FIELD_OK) {
        AddTreeProblem(pparse->ptree, 1, "Not a BSP tree file", 0);
        return 0;
    }
    if (pparse->ptree->version != FORMAT_VERSION) {
        AddTreeProblem(pparse->ptree, 1, "Unsupported tree file version %ld", pparse->ptree->version);
        return 0;
    }
    return 1;
}

static void ReadSections(TREEPARSE_TYPE* pparse)
{
    BSPTREEFILE_TYPE* ptree = pparse->ptree;
    long vertexcount, nodecount;
    if (!ReadHeader(pparse))
        return;
    // The chain takes the lines in file order and stops at the first 0, so no section is read
    // after the file ended or memory ran out. The count is used only after ReadCount has set it.
    if (!ExpectRule(pparse, 0) || !ExpectLine(pparse, "Vertices section", "Expected \"Vertices section\"", 0) ||
        !ExpectRule(pparse, 0) ||
        !ReadCount(pparse, VERTEX_COUNT_PREFIX, "Unreadable vertex count", &vertexcount, &ptree->vertexcountline) ||
        !ReadVertexLines(pparse))
        return;
    CheckCount(ptree, vertexcount, ptree->numvertices, ptree->vertexcountline,
               "Vertex count does not match the %ld vertex lines");
    if (!ExpectRule(pparse, 0) || !ExpectLine(pparse, "Nodes section", "Expected \"Nodes section\"", 0) ||
        !ExpectRule(pparse, 0) ||
        !ReadCount(pparse, NODE_COUNT_PREFIX, "Unreadable node count", &nodecount, &ptree->nodecountline) ||
        !ReadNodeLines(pparse))
        return;
    CheckCount(ptree, nodecount, ptree->numnodes, ptree->nodecountline, "Node count does not match the %ld node lines");
    if (!ExpectRule(pparse, 0) || !ExpectLine(pparse, "End of file", "Expected \"End of file\"", 0) ||
        !ExpectRule(pparse, 1))
        return;
    // Means that the trailer was reached, not that the tree is free of problems.
    ptree->whole = 1;
    // One problem is recorded however much text follows; even a single empty line counts.
    if (TakeLine(&pparse->text))
        AddTreeProblem(ptree, pparse->text.line, "Text after the trailer", 0);
}

// Returns TREEFILE_READ for a malformed file too, so the caller must also look at the problems and
// at whole. The tree is cleared without being freed, so one already filled needs FreeBSPTreeFile
// first.
int ReadBSPTreeFile(FILE* infile, BSPTREEFILE_TYPE* ptree)
{
    TREEPARSE_TYPE parse;
    int outcome;
    memset(ptree, 0, sizeof *ptree);
    memset(&parse, 0, sizeof parse);
    parse.ptree = ptree;
    outcome = ReadWholeStream(infile, &parse.text);
    if (outcome == TREEFILE_READ)
        ReadSections(&parse);
    // Nothing in the tree points into the text: numbers were converted and problem texts are
    // literals.
    free(parse.text.text);
    if (outcome == TREEFILE_READ && ptree->outofmemory)
        outcome = TREEFILE_NO_MEMORY;
    // A section may have read well before the file broke off. Clearing both flags keeps checks
    // that need complete vertex or node lines from relying on a part of the tree.
    if (!ptree->whole) {
        ptree->verticesread = 0;
        ptree->nodesread = 0;
    }
    return outcome;
}

/* Lines as the writer writes them */

void FormatTreeVertexLine(const TREEVERTEX_TYPE* pvertex, char* text, size_t size)
{
    // With 32-bit values the longest line is 23 characters, two numbers of 11 and a comma, so 24
    // bytes hold it with its null. A smaller size cuts the text short.
    snprintf(text, size, "%ld,%ld", pvertex->x, pvertex->y);
}

void FormatTreeNodeLine(const TREENODE_TYPE* pnode, char* text, size_t size)
{
    // Nine numbers of up to 11 characters and 12 of separators make at most 111, so 112 bytes are
    // enough for 32-bit values.
    snprintf(text, size, "%ld,%ld, %ld,%ld, %ld,%ld, %ld,%ld, %ld", pnode->startvertex, pnode->endvertex,
             pnode->walltop, pnode->wallbottom, pnode->tstart, pnode->tend, pnode->front, pnode->back,
             pnode->color);
}

/* The tree in the model */

static LINESEG_TYPE* ChildPointer(long slot)
{
    // Any negative slot becomes a null child. There is no upper test, so the children must already
    // be known to be nodes of this tree, as CheckTreeStructure establishes.
    return slot < 0 ? NULL : &pCompiledLinesegs[slot];
}

int PlaceBSPTree(const BSPTREEFILE_TYPE* ptree)
{
    // The 5 matches the extra records reserved below. Checking first keeps the sum passed to
    // ReservePools within the limit.
    if (ptree->numvertices > MAX_POOL_RECORDS - 5 || ptree->numnodes > MAX_POOL_RECORDS) {
        DisplayMessageBox("Couldn't get compiled line segment storage");
        return 0;
    }
    /* The reader keeps one vertex record free beyond the clip vertices. */
    if (!ReservePools(ptree->numvertices + 5, ptree->numnodes))
        return 0;
    StartBounds();
    for (int i = 0; i < ptree->numvertices; i++) {
        /* Exact: a 32-bit integer over a power of two. */
        pvertexlist[i].x = (double)ptree->pvertices[i].x / 65536.0;
        pvertexlist[i].y = (double)ptree->pvertices[i].y / 65536.0;
        ExtendBounds(&pvertexlist[i]);
    }
    // The bounds cover the file's vertices and the count is set before PlaceClipVertices runs.
    numvertices = ptree->numvertices;
    if (!PlaceClipVertices())
        return 0;
    // A child may have a higher index than its parent: ChildPointer only computes an address, so
    // the slot need not be filled yet. Those addresses hold only while the pool stays where it is,
    // hence the reservation before this loop.
    for (int i = 0; i < ptree->numnodes; i++) {
        const TREENODE_TYPE* pnode = &ptree->pnodes[i];
        LINESEG_TYPE* pslot = &pCompiledLinesegs[i];
        memset(pslot, 0, sizeof *pslot);
        pslot->startvertex = (int)pnode->startvertex;
        pslot->endvertex = (int)pnode->endvertex;
        // Heights and piece parameters are 16.16 numbers: 98304 becomes 1.5, and a tstart of 32768
        // becomes 0.5. Vertex indices and colour are plain integers and are not scaled.
        pslot->walltop = (double)pnode->walltop / 65536.0;
        pslot->wallbottom = (double)pnode->wallbottom / 65536.0;
        pslot->tstart = (double)pnode->tstart / 65536.0;
        pslot->tend = (double)pnode->tend / 65536.0;
        pslot->color = (int)pnode->color;
        pslot->pfronttree = ChildPointer(pnode->front);
        pslot->pbacktree = ChildPointer(pnode->back);
    }
    // Set once the slots are filled and linked, and before FrameCompiledTree is called on the
    // finished tree.
    NumCompiledLinesegs = ptree->numnodes;
    FrameCompiledTree();
    return 1;
}
