/* The BSP tree file writer. */
#ifndef ORVANTIS_OUTPUT_H
#define ORVANTIS_OUTPUT_H

#include <stdio.h>

/* The 16.16 form of v: v * 65536 + 0.5 in long double, truncated toward
 * zero. *pok is 0 when the result does not fit 32 bits. */
long FixedPoint(double v, int* pok);

/* 1 when every value that the tree file holds has a 16.16 form. */
int TreeFitsFixedPoint(void);

/* Writes the whole BSP tree file (header, vertices, nodes, trailer) from
 * the model to an open text stream. The caller has checked
 * TreeFitsFixedPoint. Returns 0 when a write failed. */
int WriteBSPTree(FILE* outfile);

/* Saves the tree to path, with every message of a failure shown:
 * regular files through a temporary file renamed over the target after
 * a clean close, devices and pipes in place. 1 when saved. */
int SaveBSPTreeFile(const char* path);

/* The save command: the save dialog, then SaveBSPTreeFile. Returns 0 on
 * every path. */
int SaveLineFile(void);

#endif
