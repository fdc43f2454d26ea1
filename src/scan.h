/* The formatted input of the line-list reader: fscanf's behaviour for
 * "%lg", "%d", a literal comma and a blank directive, over an open
 * stream, with no undefined behaviour on any input. Stdio's getc and
 * ungetc for every character cost more than the rest of the reading. */
#ifndef ORVANTIS_SCAN_H
#define ORVANTIS_SCAN_H

#include <stdio.h>

/* Characters taken from the stream by each read. */
#define SCAN_CHUNK 65536

/* The scanner reads the stream in chunks of its own and takes characters
 * from them: the stream's position runs ahead of the scanner's. */
typedef struct SCANNER_TAG {
    FILE* infile;
    long line;        /* 1-based line of the read position */
    int readerror;    /* a read failed (not the end of the file) */
    size_t chunksize; /* SCAN_CHUNK, or less to test the chunks' seams */
    size_t next;      /* the next character of the chunk */
    size_t length;    /* characters in the chunk */
    long base;        /* characters of the stream before the chunk */
    int finished;     /* the stream ended or failed: no more reads */
    int failed;       /* it failed */
    char chunk[SCAN_CHUNK];
} SCANNER_TYPE;

/* What one conversion gave */
enum {
    SCAN_CONVERTED = 1, /* a whole number was read */
    SCAN_NO_MATCH = 0,  /* nothing, or only the beginning of a number, was read */
    SCAN_INPUT_END = -1 /* the input ended (or failed) before the number began */
};

void StartScanner(SCANNER_TYPE* pscan, FILE* infile);

/* Characters taken from the stream so far. */
long ScanPosition(const SCANNER_TYPE* pscan);

/* "%lg": white space, then the longest prefix that is or begins a number
 * of strtod's form. That prefix stays consumed even when it is not a
 * whole number. */
int ScanDouble(SCANNER_TYPE* pscan, double* pvalue);

/* "%d": white space, then an optional sign and decimal digits. The value
 * is exact up to 2^62 in magnitude and saturates beyond, so that values
 * outside 32 bits stay recognisable. */
int ScanInteger(SCANNER_TYPE* pscan, long long* pvalue);

/* A literal character of the pattern: consumed only when it matches. */
int ScanLiteral(SCANNER_TYPE* pscan, int ch);

/* A blank of the pattern: skips any white space. */
void ScanBlank(SCANNER_TYPE* pscan);

/* A whole record of the common form, read in place from the chunk. The
 * pattern holds 'g' for "%lg", 'd' for "%d" (up to 18 digits), ',' for
 * a literal comma and ' ' for a blank; the values go to pdoubles and
 * pintegers in their order. 1 with every field read and what they took
 * consumed; 0, with nothing consumed, where any field is of another
 * form or the record may go on past the chunk: the conversions one by
 * one then read it, to the same values. */
int ScanPlainRecord(SCANNER_TYPE* pscan, const char* pattern, double* pdoubles, long long* pintegers);

/* 0 makes ScanPlainRecord read nothing, for the tests that compare. */
extern int PlainRecords;

#endif
