#include "src/output.h"

#include <stdlib.h>
#include <string.h>

#include "src/constants.h"
#include "src/model.h"

#define FORMAT_VERSION 1
#define RULE "------------------------------\n"

long FixedPoint(double v, int* pok)
{
    /* v * 65536 is exact, a power of two; the half is then added to its
     * whole and fractional parts apart, exactly. A double sum would turn
     * the largest double below half a unit into a whole one. */
    double s = v * 65536.0;
    long long whole; /* wider than the result: it may lie one below */
    double fraction;
    *pok = s > -2147483649.5 && s < 2147483647.5;
    if (!*pok)
        return 0;
    whole = (long long)s;
    fraction = s - (double)whole;
    if (s >= 0.0)
        return (long)(whole + (fraction >= 0.5));
    /* Below zero the sum truncates up to whole + 1, unless it reaches
     * zero or below the whole. */
    return (long)(whole + (whole <= -1 && fraction > -0.5));
}

static int FitsFixed(double v)
{
    int ok;
    FixedPoint(v, &ok);
    return ok;
}

int TreeFitsFixedPoint(void)
{
    for (int i = 0; i < realnumvertices; i++)
        if (!FitsFixed(pvertexlist[i].x) || !FitsFixed(pvertexlist[i].y))
            return 0;
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        if (!FitsFixed(pnode->walltop) || !FitsFixed(pnode->wallbottom) || !FitsFixed(pnode->tstart) ||
            !FitsFixed(pnode->tend))
            return 0;
    }
    return 1;
}

/* Callers have checked the range. */
static long Fixed(double v)
{
    int ok;
    return FixedPoint(v, &ok);
}

/* The slot of a child, or -1 for none. */
static int ChildSlot(const LINESEG_TYPE* pchild)
{
    if (pchild == NULL)
        return -1;
    return (int)(pchild - pCompiledLinesegs);
}

/* The tree file's text, formed in memory. Numbers are formatted here
 * rather than by printf, which costs more than the rest of the save. */
typedef struct TREETEXT_TAG {
    char* text;
    size_t length;
} TREETEXT_TYPE;

/* Characters a number of the file can take: a sign and ten digits. The
 * fixed lines (header, section lines, trailer) take about 300. */
#define NUMBER_CHARS 11
#define FIXED_LINES_CHARS 512
#define VERTEX_LINE_CHARS (2 * NUMBER_CHARS + 2)
#define NODE_LINE_CHARS (9 * NUMBER_CHARS + 13)

static void AppendText(TREETEXT_TYPE* ptext, const char* s)
{
    size_t n = strlen(s);
    memcpy(ptext->text + ptext->length, s, n);
    ptext->length += n;
}

/* "00" to "99": two digits for each division. */
static const char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                 "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                 "8081828384858687888990919293949596979899";

/* 10^k: a number of more than k digits is at least this. */
static const unsigned long long TenPowers[20] = {
    1ULL,           10ULL,           100ULL,           1000ULL,           10000ULL,
    100000ULL,      1000000ULL,      10000000ULL,      100000000ULL,      1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
    1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
    10000000000000000000ULL};

/* Decimal digits of m. Its bit length times 1233 / 4096, a little under
 * log10 2, is the count or one short of it: one short where m reaches
 * the next power of ten. */
static int DecimalDigits(unsigned long long m)
{
    int digits = ((64 - __builtin_clzll(m | 1)) * 1233) >> 12;
    digits += m >= TenPowers[digits];
    return digits > 0 ? digits : 1;
}

/* v in decimal, as "%ld" writes it, into the text from its last digit
 * back, two digits to a table look-up. */
static void AppendNumber(TREETEXT_TYPE* ptext, long v)
{
    unsigned long long magnitude = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char* p = ptext->text + ptext->length;
    if (v < 0)
        *p++ = '-';
    p += DecimalDigits(magnitude);
    ptext->length = (size_t)(p - ptext->text);
    /* Four digits for each wide division, their pairs and the last
     * four digits in 32 bits. */
    while (magnitude >= 10000) {
        unsigned four = (unsigned)(magnitude % 10000);
        magnitude /= 10000;
        p -= 4;
        memcpy(p, &DigitPairs[2 * (four / 100)], 2);
        memcpy(p + 2, &DigitPairs[2 * (four % 100)], 2);
    }
    unsigned rest = (unsigned)magnitude;
    if (rest >= 100) {
        p -= 2;
        memcpy(p, &DigitPairs[2 * (rest % 100)], 2);
        rest /= 100;
    }
    if (rest >= 10) {
        p -= 2;
        memcpy(p, &DigitPairs[2 * rest], 2);
    } else {
        *--p = (char)('0' + rest);
    }
}

/* A number followed by its separator. */
static void AppendField(TREETEXT_TYPE* ptext, long v, const char* separator)
{
    AppendNumber(ptext, v);
    AppendText(ptext, separator);
}

static void FormatHeader(TREETEXT_TYPE* ptext)
{
    AppendText(ptext, "2D BSP Tree Version, ");
    AppendField(ptext, FORMAT_VERSION, "\n" RULE "Vertices section\n" RULE "# vertices:, ");
    AppendField(ptext, realnumvertices, "\n");
}

static void FormatVertices(TREETEXT_TYPE* ptext)
{
    for (int i = 0; i < realnumvertices; i++) {
        AppendField(ptext, Fixed(pvertexlist[i].x), ",");
        AppendField(ptext, Fixed(pvertexlist[i].y), "\n");
    }
}

static void FormatNode(TREETEXT_TYPE* ptext, const LINESEG_TYPE* pnode)
{
    AppendField(ptext, pnode->startvertex, ",");
    AppendField(ptext, pnode->endvertex, ", ");
    AppendField(ptext, Fixed(pnode->walltop), ",");
    AppendField(ptext, Fixed(pnode->wallbottom), ", ");
    AppendField(ptext, Fixed(pnode->tstart), ",");
    AppendField(ptext, Fixed(pnode->tend), ", ");
    AppendField(ptext, ChildSlot(pnode->pfronttree), ",");
    AppendField(ptext, ChildSlot(pnode->pbacktree), ", ");
    AppendField(ptext, pnode->color, "\n");
}

static void FormatNodes(TREETEXT_TYPE* ptext)
{
    AppendText(ptext, RULE "Nodes section\n" RULE "# nodes:, ");
    AppendField(ptext, NumCompiledLinesegs, "\n");
    for (int i = 0; i < NumCompiledLinesegs; i++)
        FormatNode(ptext, &pCompiledLinesegs[i]);
}

static void FormatTrailer(TREETEXT_TYPE* ptext)
{
    AppendText(ptext, RULE "End of file\n" RULE);
}

char* FormatBSPTree(size_t* plength)
{
    TREETEXT_TYPE text;
    /* Every line's length is bounded above, so the text cannot outgrow
     * this. */
    size_t size = FIXED_LINES_CHARS + (size_t)realnumvertices * VERTEX_LINE_CHARS +
                  (size_t)NumCompiledLinesegs * NODE_LINE_CHARS + 1;
    text.length = 0;
    text.text = (char*)AllocateWorkMemory(size);
    if (text.text == NULL)
        return NULL;
    FormatHeader(&text);
    FormatVertices(&text);
    FormatNodes(&text);
    FormatTrailer(&text);
    text.text[text.length] = '\0';
    *plength = text.length;
    return text.text;
}

int WriteBSPTree(FILE* outfile)
{
    size_t length;
    char* text = FormatBSPTree(&length);
    int ok = text != NULL && fwrite(text, 1, length, outfile) == length && !ferror(outfile);
    FreeWorkMemory(text);
    return ok;
}

/* Saving to a path */

int SaveBSPTreeFile(const char* path, char* reason, size_t reasonsize)
{
    size_t length;
    char* text;
    int outcome;
    if (!TreeFitsFixedPoint()) {
        DisplayMessageBox("Value out of 16.16 range; BSP tree not saved");
        return 0;
    }
    text = FormatBSPTree(&length);
    if (text == NULL) {
        if (reason != NULL && reasonsize > 0)
            snprintf(reason, reasonsize, "%s", "Out of memory");
        DisplayMessageBox("Failed to write output BSP file");
        return 0;
    }
    outcome = SaveFileSafely(path, text, length, SAVE_TEXT, reason, reasonsize);
    FreeWorkMemory(text);
    if (outcome == SAVE_OPEN_FAILED)
        DisplayMessageBox("Failed to open output BSP file");
    else if (outcome == SAVE_WRITE_FAILED)
        DisplayMessageBox("Failed to write output BSP file");
    return outcome == SAVE_DONE;
}
