/* The formatted input of the line-list reader: fscanf's behaviour for
 * "%lg", "%d", a literal comma and a blank directive, over an open
 * stream, with no undefined behaviour on any input. */
#ifndef ORVANTIS_SCAN_H
#define ORVANTIS_SCAN_H

#include <stdio.h>

typedef struct SCANNER_TAG {
    FILE* infile;
    long line;       /* 1-based line of the read position */
    int readerror;   /* a read failed (not the end of the file) */
    long consumed;   /* characters taken from the stream so far */
} SCANNER_TYPE;

/* What one conversion gave */
enum {
    SCAN_CONVERTED = 1, /* a whole number was read */
    SCAN_NO_MATCH = 0,  /* nothing, or only the beginning of a number, was read */
    SCAN_INPUT_END = -1 /* the input ended (or failed) before the number began */
};

void StartScanner(SCANNER_TYPE* pscan, FILE* infile);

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

#endif
