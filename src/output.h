/* The BSP tree file writer. */
#ifndef ORVANTIS_OUTPUT_H
#define ORVANTIS_OUTPUT_H

#include <stdio.h>

/* The 16.16 form of v: v * 65536 + 0.5, taken exactly (as long double
 * holds it), truncated toward zero. *pok is 0 when the result does not
 * fit 32 bits. */
long FixedPoint(double v, int* pok);

/* 1 when every value that the tree file holds has a 16.16 form. */
int TreeFitsFixedPoint(void);

/* The whole BSP tree file (header, vertices, nodes, trailer) of the
 * model, formed in memory, with "\n" line ends; the caller gives it
 * back with FreeWorkMemory.
 * The caller has checked TreeFitsFixedPoint. Null when no memory. */
char* FormatBSPTree(size_t* plength);

/* The same text written to an open stream. 0 when a write failed. */
int WriteBSPTree(FILE* outfile);

/* Saves the tree to path through the safe save, with every message of a
 * failure shown; reason (when not null) gets the system's reason. 1
 * when saved. */
int SaveBSPTreeFile(const char* path, char* reason, size_t reasonsize);

#endif
