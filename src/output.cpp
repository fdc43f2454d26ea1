#include "src/output.h"

#include <stdarg.h>
#include <stdlib.h>

#include "src/constants.h"
#include "src/model.h"

#define FORMAT_VERSION 1
#define RULE "------------------------------\n"

long FixedPoint(double v, int* pok)
{
    /* The product is exact and the sum exact in 64 bits for every value
     * in range; a double sum would turn the largest double below half a
     * unit into a whole one. */
    long double s = (long double)v * 65536.0L + 0.5L;
    *pok = s > -2147483649.0L && s < 2147483648.0L;
    if (!*pok)
        return 0;
    return (long)s;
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

/* The tree file's text, formed in memory. */
typedef struct TREETEXT_TAG {
    char* text;
    size_t length;
    size_t size;
    int overflowed; /* a line did not fit: the bounds below are wrong */
} TREETEXT_TYPE;

/* Characters a number of the file can take: a sign and ten digits. The
 * fixed lines (header, section lines, trailer) take about 300. */
#define NUMBER_CHARS 11
#define FIXED_LINES_CHARS 512
#define VERTEX_LINE_CHARS (2 * NUMBER_CHARS + 2)
#define NODE_LINE_CHARS (9 * NUMBER_CHARS + 13)

static void Append(TREETEXT_TYPE* ptext, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(ptext->text + ptext->length, ptext->size - ptext->length, format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= ptext->size - ptext->length)
        ptext->overflowed = 1;
    else
        ptext->length += (size_t)n;
}

static void FormatHeader(TREETEXT_TYPE* ptext)
{
    Append(ptext, "2D BSP Tree Version, %d\n" RULE "Vertices section\n" RULE "# vertices:, %d\n", FORMAT_VERSION,
           realnumvertices);
}

static void FormatVertices(TREETEXT_TYPE* ptext)
{
    for (int i = 0; i < realnumvertices; i++)
        Append(ptext, "%ld,%ld\n", Fixed(pvertexlist[i].x), Fixed(pvertexlist[i].y));
}

static void FormatNodes(TREETEXT_TYPE* ptext)
{
    Append(ptext, RULE "Nodes section\n" RULE "# nodes:, %d\n", NumCompiledLinesegs);
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE* pnode = &pCompiledLinesegs[i];
        Append(ptext, "%d,%d, %ld,%ld, %ld,%ld, %d,%d, %d\n", pnode->startvertex, pnode->endvertex,
               Fixed(pnode->walltop), Fixed(pnode->wallbottom), Fixed(pnode->tstart), Fixed(pnode->tend),
               ChildSlot(pnode->pfronttree), ChildSlot(pnode->pbacktree), pnode->color);
    }
}

static void FormatTrailer(TREETEXT_TYPE* ptext)
{
    Append(ptext, RULE "End of file\n" RULE);
}

char* FormatBSPTree(size_t* plength)
{
    TREETEXT_TYPE text;
    text.size = FIXED_LINES_CHARS + (size_t)realnumvertices * VERTEX_LINE_CHARS +
                (size_t)NumCompiledLinesegs * NODE_LINE_CHARS + 1;
    text.length = 0;
    text.overflowed = 0;
    text.text = (char*)malloc(text.size);
    if (text.text == NULL)
        return NULL;
    text.text[0] = '\0';
    FormatHeader(&text);
    FormatVertices(&text);
    FormatNodes(&text);
    FormatTrailer(&text);
    if (text.overflowed) {
        free(text.text);
        return NULL;
    }
    *plength = text.length;
    return text.text;
}

int WriteBSPTree(FILE* outfile)
{
    size_t length;
    char* text = FormatBSPTree(&length);
    int ok = text != NULL && fwrite(text, 1, length, outfile) == length && !ferror(outfile);
    free(text);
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
    free(text);
    if (outcome == SAVE_OPEN_FAILED)
        DisplayMessageBox("Failed to open output BSP file");
    else if (outcome == SAVE_WRITE_FAILED)
        DisplayMessageBox("Failed to write output BSP file");
    return outcome == SAVE_DONE;
}
