#include "src/scan.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

/* Significant digits kept of a decimal number. Deciding the rounding of
 * any double needs at most 768; a digit 1 after them stands for every
 * nonzero digit that was dropped. */
#define MAX_DECIMAL_DIGITS 800
/* Hexadecimal digits kept: 128 bits, well past the 53 of a double. */
#define MAX_HEX_DIGITS 32
/* Exponents and digit counts saturate here; beyond it every value is
 * zero or infinite anyway. */
#define EXPONENT_LIMIT 1000000000LL
/* Integers saturate here, far outside 32 bits. */
#define INTEGER_LIMIT (1LL << 62)

typedef struct NUMBER_TAG {
    char digits[MAX_DECIMAL_DIGITS + 2];
    int ndigits;
    int sticky;             /* a nonzero digit was dropped */
    long long intdigits;    /* significant digits before the point */
    long long fraczeros;    /* zeros after the point before the first significant digit */
    long long exponent;     /* the written exponent */
} NUMBER_TYPE;

/* The next chunk of the stream; 0 at its end or after a failure, which
 * both stay, as getc's end of file does. */
static int FillChunk(SCANNER_TYPE* pscan)
{
    if (pscan->finished) {
        if (pscan->failed)
            pscan->readerror = 1;
        return 0;
    }
    pscan->base += (long)pscan->length;
    pscan->next = 0;
    pscan->length = fread(pscan->chunk, 1, pscan->chunksize, pscan->infile);
    if (pscan->length < pscan->chunksize) {
        pscan->finished = 1;
        pscan->failed = ferror(pscan->infile) != 0;
    }
    if (pscan->length == 0) {
        if (pscan->failed)
            pscan->readerror = 1;
        return 0;
    }
    return 1;
}

static inline int NextChar(SCANNER_TYPE* pscan)
{
    int c;
    if (pscan->next == pscan->length && !FillChunk(pscan))
        return EOF;
    c = (unsigned char)pscan->chunk[pscan->next++];
    if (c == '\n')
        pscan->line++;
    return c;
}

/* Gives back the character just taken: it is still in the chunk. */
static inline void PutBack(SCANNER_TYPE* pscan, int c)
{
    if (c == EOF)
        return;
    pscan->next--;
    if (c == '\n')
        pscan->line--;
}

static int IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static int IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

static int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static int Lower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

static long long Saturate(long long v)
{
    if (v > EXPONENT_LIMIT)
        return EXPONENT_LIMIT;
    if (v < -EXPONENT_LIMIT)
        return -EXPONENT_LIMIT;
    return v;
}

/* The first character after any white space, consumed; EOF at the end. */
static int SkipSpace(SCANNER_TYPE* pscan)
{
    int c = NextChar(pscan);
    while (IsSpace(c))
        c = NextChar(pscan);
    return c;
}

void StartScanner(SCANNER_TYPE* pscan, FILE* infile)
{
    pscan->infile = infile;
    pscan->line = 1;
    pscan->readerror = 0;
    pscan->chunksize = SCAN_CHUNK;
    pscan->next = 0;
    pscan->length = 0;
    pscan->base = 0;
    pscan->finished = 0;
    pscan->failed = 0;
}

long ScanPosition(const SCANNER_TYPE* pscan)
{
    return pscan->base + (long)pscan->next;
}

void ScanBlank(SCANNER_TYPE* pscan)
{
    PutBack(pscan, SkipSpace(pscan));
}

int ScanLiteral(SCANNER_TYPE* pscan, int ch)
{
    int c = NextChar(pscan);
    if (c == ch)
        return SCAN_CONVERTED;
    PutBack(pscan, c);
    return c == EOF ? SCAN_INPUT_END : SCAN_NO_MATCH;
}

/* Matches as much of word as the input spells, in any case; returns how
 * many letters matched and leaves the first other character unread. */
static int MatchWord(SCANNER_TYPE* pscan, int c, const char* word, int* pnext)
{
    int k = 0;
    while (word[k] != '\0' && Lower(c) == word[k]) {
        k++;
        c = NextChar(pscan);
    }
    *pnext = c;
    return k;
}

static int ScanInfinity(SCANNER_TYPE* pscan, int c, int negative, double* pvalue)
{
    int next;
    int k = MatchWord(pscan, c, "infinity", &next);
    PutBack(pscan, next);
    if (k != 3 && k != 8)
        return SCAN_NO_MATCH;
    *pvalue = negative ? -HUGE_VAL : HUGE_VAL;
    return SCAN_CONVERTED;
}

static int IsNanChar(int c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

static int ScanNan(SCANNER_TYPE* pscan, int c, int negative, double* pvalue)
{
    int next;
    int k = MatchWord(pscan, c, "nan", &next);
    if (k != 3) {
        PutBack(pscan, next);
        return SCAN_NO_MATCH;
    }
    if (next == '(') {
        next = NextChar(pscan);
        while (IsNanChar(next))
            next = NextChar(pscan);
        if (next != ')') {
            PutBack(pscan, next);
            return SCAN_NO_MATCH;
        }
    } else {
        PutBack(pscan, next);
    }
    *pvalue = negative ? -NAN : NAN;
    return SCAN_CONVERTED;
}

/* Adds one mantissa digit (of value d, written as ch) to the number. */
static void AddDigit(NUMBER_TYPE* pnum, int d, int ch, int afterpoint, int maxdigits)
{
    if (pnum->ndigits == 0 && d == 0) {
        if (afterpoint)
            pnum->fraczeros = Saturate(pnum->fraczeros + 1);
        return;
    }
    if (pnum->ndigits < maxdigits)
        pnum->digits[pnum->ndigits++] = (char)ch;
    else if (d != 0)
        pnum->sticky = 1;
    if (!afterpoint)
        pnum->intdigits = Saturate(pnum->intdigits + 1);
}

/* The written exponent: optional sign and digits. 0 when no digit
 * follows, with what was read consumed. */
static int ScanExponent(SCANNER_TYPE* pscan, NUMBER_TYPE* pnum, int* pnext)
{
    int c = NextChar(pscan);
    int negative = 0;
    long long e = 0;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = NextChar(pscan);
    }
    if (!IsDigit(c)) {
        *pnext = c;
        return 0;
    }
    while (IsDigit(c)) {
        e = Saturate(e * 10 + (c - '0'));
        c = NextChar(pscan);
    }
    pnum->exponent = negative ? -e : e;
    *pnext = c;
    return 1;
}

/* e in decimal at text[n]; the new length. */
static int AppendExponent(char* text, int n, long long e)
{
    char digits[24];
    int k = 0;
    if (e < 0) {
        text[n++] = '-';
        e = -e;
    }
    do {
        digits[k++] = (char)('0' + e % 10);
        e /= 10;
    } while (e != 0);
    while (k > 0)
        text[n++] = digits[--k];
    return n;
}

/* Up to 15 digits and powers of ten up to 10^22 are exact doubles: their
 * product or quotient, rounded once, is the nearest double to the number,
 * which is what strtod gives. Where double arithmetic is carried out
 * wider, that one rounding is not assured, and strtod does it all. */
#define EXACT_DIGITS 15
#define EXACT_POWER 22

static const double ExactPowers[EXACT_POWER + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/* m times ten to the e, for m of at most EXACT_DIGITS digits and e
 * within EXACT_POWER either side: rounded once. */
static double ExactScaled(long long m, long long e)
{
    return e < 0 ? (double)m / ExactPowers[-e] : (double)m * ExactPowers[e];
}

static int ExactDecimalValue(const NUMBER_TYPE* pnum, long long e, double* pvalue)
{
    long long m = 0;
    if (FLT_EVAL_METHOD != 0 || pnum->sticky || pnum->ndigits > EXACT_DIGITS || e < -EXACT_POWER ||
        e > EXACT_POWER)
        return 0;
    for (int i = 0; i < pnum->ndigits; i++)
        m = m * 10 + (pnum->digits[i] - '0');
    *pvalue = ExactScaled(m, e);
    return 1;
}

/* Turns the digits into a double through strtod, written as an integer
 * and an exponent with no decimal point, so that the locale cannot
 * change the reading. A hexadecimal digit counts four bits. */
static double NumberValue(NUMBER_TYPE* pnum, int negative, int hex)
{
    char text[MAX_DECIMAL_DIGITS + 40];
    int n = 0;
    long long e;
    double value;
    if (pnum->ndigits == 0)
        return negative ? -0.0 : 0.0;
    if (!hex && ExactDecimalValue(pnum, Saturate(pnum->intdigits - pnum->fraczeros - pnum->ndigits + pnum->exponent),
                                  &value))
        return negative ? -value : value;
    if (pnum->sticky)
        pnum->digits[pnum->ndigits++] = '1';
    if (negative)
        text[n++] = '-';
    if (hex) {
        text[n++] = '0';
        text[n++] = 'x';
    }
    for (int i = 0; i < pnum->ndigits; i++)
        text[n++] = pnum->digits[i];
    if (hex)
        e = Saturate(4 * (pnum->intdigits - pnum->fraczeros - pnum->ndigits) + pnum->exponent);
    else
        e = Saturate(pnum->intdigits - pnum->fraczeros - pnum->ndigits + pnum->exponent);
    text[n++] = hex ? 'p' : 'e';
    n = AppendExponent(text, n, e);
    text[n] = '\0';
    return strtod(text, NULL);
}

/* Mantissa digits, an optional point and more digits; returns whether
 * any digit was read and leaves the next character in *pnext. */
static int ScanMantissa(SCANNER_TYPE* pscan, NUMBER_TYPE* pnum, int c, int hex, int sawdigit, int* pnext)
{
    int maxdigits = hex ? MAX_HEX_DIGITS : MAX_DECIMAL_DIGITS;
    int d;
    while ((d = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1)) >= 0) {
        AddDigit(pnum, d, c, 0, maxdigits);
        sawdigit = 1;
        c = NextChar(pscan);
    }
    if (c == '.') {
        c = NextChar(pscan);
        while ((d = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1)) >= 0) {
            AddDigit(pnum, d, c, 1, maxdigits);
            sawdigit = 1;
            c = NextChar(pscan);
        }
    }
    *pnext = c;
    return sawdigit;
}

/* A plain decimal at p, before end: digits with at most one point, at
 * most EXACT_DIGITS of them (so that the fraction's too lie within
 * EXACT_POWER), no exponent; its magnitude the value that
 * ExactDecimalValue gives the same digits. Where it ends, or NULL for
 * any other text and for a number that may go on past end. */
static const char* PlainDecimalAt(const char* p, const char* end, double* pvalue)
{
    const char* first = p;
    const char* point = NULL;
    unsigned long long m = 0; /* wraps only in a number left to the full reading */
    long digits, fraction;
    if (FLT_EVAL_METHOD != 0)
        return NULL;
    for (; p < end; p++) {
        unsigned d = (unsigned)(unsigned char)*p - '0';
        if (d <= 9)
            m = m * 10 + d;
        else if (*p == '.' && point == NULL)
            point = p;
        else
            break;
    }
    digits = (long)(p - first) - (point != NULL);
    fraction = point != NULL ? (long)(p - point) - 1 : 0;
    /* A number that may go on in the next chunk, has an exponent, is
     * hexadecimal or has a second point is left to the full reading. */
    if (p == end || digits == 0 || digits > EXACT_DIGITS || *p == '.' || Lower((unsigned char)*p) == 'e' ||
        Lower((unsigned char)*p) == 'x')
        return NULL;
    *pvalue = ExactScaled((long long)m, -fraction);
    return p;
}

#define PLAIN_INTEGER_DIGITS 18

/* Digits at p, before end, too few to saturate: where they end, or NULL
 * when there are none or too many, or they may go on past end. */
static const char* PlainIntegerAt(const char* p, const char* end, long long* pvalue)
{
    const char* first = p;
    long long v = 0;
    for (; p < end && IsDigit((unsigned char)*p); p++) {
        if (p - first == PLAIN_INTEGER_DIGITS)
            return NULL;
        v = v * 10 + (*p - '0');
    }
    if (p == end || p == first)
        return NULL;
    *pvalue = v;
    return p;
}

/* Most numbers of a line list are plain decimals, whole in the chunk:
 * read in place. 0, with nothing consumed, for any other text, which
 * the full reading takes; c, the first character, was just taken from
 * the chunk. */
static int ScanPlainDecimal(SCANNER_TYPE* pscan, int c, int negative, double* pvalue)
{
    const char* p;
    if (c == EOF)
        return 0;
    p = PlainDecimalAt(pscan->chunk + pscan->next - 1, pscan->chunk + pscan->length, pvalue);
    if (p == NULL)
        return 0;
    pscan->next = (size_t)(p - pscan->chunk);
    if (negative)
        *pvalue = -*pvalue;
    return 1;
}

static int ScanPositional(SCANNER_TYPE* pscan, int c, int negative, double* pvalue)
{
    NUMBER_TYPE num; /* the digits are not cleared: only ndigits of them are read */
    int hex = 0;
    int sawdigit = 0;
    if (ScanPlainDecimal(pscan, c, negative, pvalue))
        return SCAN_CONVERTED;
    num.ndigits = 0;
    num.sticky = 0;
    num.intdigits = 0;
    num.fraczeros = 0;
    num.exponent = 0;
    if (c == '0') {
        c = NextChar(pscan);
        if (c == 'x' || c == 'X') {
            hex = 1;
            c = NextChar(pscan);
        } else {
            sawdigit = 1;
        }
    }
    if (!ScanMantissa(pscan, &num, c, hex, sawdigit, &c)) {
        PutBack(pscan, c);
        return SCAN_NO_MATCH;
    }
    if ((!hex && (c == 'e' || c == 'E')) || (hex && (c == 'p' || c == 'P'))) {
        if (!ScanExponent(pscan, &num, &c)) {
            PutBack(pscan, c);
            return SCAN_NO_MATCH;
        }
    }
    PutBack(pscan, c);
    *pvalue = NumberValue(&num, negative, hex);
    return SCAN_CONVERTED;
}

int ScanDouble(SCANNER_TYPE* pscan, double* pvalue)
{
    int c = SkipSpace(pscan);
    int negative = 0;
    if (c == EOF)
        return SCAN_INPUT_END;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = NextChar(pscan);
    }
    if (c == 'i' || c == 'I')
        return ScanInfinity(pscan, c, negative, pvalue);
    if (c == 'n' || c == 'N')
        return ScanNan(pscan, c, negative, pvalue);
    return ScanPositional(pscan, c, negative, pvalue);
}

int ScanInteger(SCANNER_TYPE* pscan, long long* pvalue)
{
    int c = SkipSpace(pscan);
    int negative = 0;
    long long v = 0;
    if (c == EOF)
        return SCAN_INPUT_END;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = NextChar(pscan);
    }
    if (!IsDigit(c)) {
        PutBack(pscan, c);
        return SCAN_NO_MATCH;
    }
    while (IsDigit(c)) {
        if (v <= (INTEGER_LIMIT - 9) / 10)
            v = v * 10 + (c - '0');
        else
            v = INTEGER_LIMIT;
        c = NextChar(pscan);
    }
    PutBack(pscan, c);
    *pvalue = negative ? -v : v;
    return SCAN_CONVERTED;
}

int PlainRecords = 1;

/* White space at p, before end, with the lines it ends counted. */
static const char* SkipSpaceAt(const char* p, const char* end, long* plines)
{
    for (; p < end && IsSpace((unsigned char)*p); p++)
        *plines += *p == '\n';
    return p;
}

/* A sign at p: past it, with *pnegative set. */
static const char* SignAt(const char* p, const char* end, int* pnegative)
{
    *pnegative = p < end && *p == '-';
    return p < end && (*p == '-' || *p == '+') ? p + 1 : p;
}

int ScanPlainRecord(SCANNER_TYPE* pscan, const char* pattern, double* pdoubles, long long* pintegers)
{
    const char* p = pscan->chunk + pscan->next;
    const char* end = pscan->chunk + pscan->length;
    long lines = 0;
    if (!PlainRecords)
        return 0;
    for (; *pattern != '\0'; pattern++) {
        int negative;
        if (*pattern == ',') {
            if (p == end || *p != ',')
                return 0;
            p++;
            continue;
        }
        p = SkipSpaceAt(p, end, &lines);
        if (*pattern == ' ')
            continue;
        p = SignAt(p, end, &negative);
        if (*pattern == 'g') {
            p = PlainDecimalAt(p, end, pdoubles);
            if (p == NULL)
                return 0;
            if (negative)
                *pdoubles = -*pdoubles;
            pdoubles++;
        } else {
            p = PlainIntegerAt(p, end, pintegers);
            if (p == NULL)
                return 0;
            if (negative)
                *pintegers = -*pintegers;
            pintegers++;
        }
    }
    pscan->next = (size_t)(p - pscan->chunk);
    pscan->line += lines;
    return 1;
}
