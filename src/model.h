/* The three pools, the model state shared by every module, and the
 * line-list reader. */
#ifndef ORVANTIS_MODEL_H
#define ORVANTIS_MODEL_H

#include <stdio.h>

#include "src/constants.h"
#include "src/main.h"

/* Pools, allocated once at start-up and never released. */
extern VERTEX_TYPE* pvertexlist;
extern LINESEG_TYPE* plineseglist;
extern LINESEG_TYPE* pCompiledLinesegs;

/* Records in each pool: MAX_NUM_VERTICES and MAX_NUM_LINESEGS unless
 * set before the pools are allocated. The compiled pool may be made
 * larger again between compiles (ResizeCompiledPool). */
extern int VertexPoolSize;
extern int LinesegPoolSize;
extern int CompiledPoolSize;

/* The line list named on the desktop program's command line, loaded at
 * start as if chosen in the open dialog; null for none. */
extern const char* StartLineFile;

/* Counts */
extern int numvertices;
extern int realnumvertices;
extern int numlinesegs;
extern int NumCompiledLinesegs;

/* Integer bounds of the loaded line list */
extern int lineListMinX;
extern int lineListMaxX;
extern int lineListMinY;
extern int lineListMaxY;

/* Indices of the four clip vertices */
extern int ClipTopLeftVertex;
extern int ClipTopRightVertex;
extern int ClipBottomLeftVertex;
extern int ClipBottomRightVertex;

/* Compile-control flags */
extern int Compiling;
extern int HaltCompile;
extern int ExitProgram;
extern int VisibleCompile;
extern int SingleStep;
extern int DoStep;

/* The step view of a visible compile, set by the window side. Selection
 * calls it for every step while VisibleCompile is set; 0 halts. */
extern int (*pShowSingleStepTree)(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit,
                                  LINESEG_TYPE* pCurrentTree);

/* Threads a compile may use for selection; the tree never depends on
 * it. 1 runs everything on the calling thread. Selection starts no more
 * threads than there are processors that the process may run on, so
 * EVERY_PROCESSOR asks for one on each. */
#define EVERY_PROCESSOR 1024
extern int CompileJobs;

/* Called by selection after every node it places, with the nodes placed
 * so far and the records of the compiled pool in use; for a progress
 * display. May be null. */
extern void (*pCompileProgress)(int placed, int records);

/* Window and drawing handles */
extern HINSTANCE hInstApp;
extern HWND hwndApp;
extern HDC hdcDraw;
extern HBITMAP hbmDraw;
extern HBITMAP hbmOld;
extern int Width;
extern int Height;

/* Set by the reader when the file's vertices are small whole numbers,
 * for which the line test may run in plain double arithmetic. */
extern int SmallIntegerModel;

/* Where the reader is: set while it reads a file, with the 1-based line
 * of its read position, so the batch compiler can say where a message
 * arose. */
extern int ReadingLineFile;
extern long LineFileLine;

/* 0, or the pool (1 vertex, 2 loaded, 3 compiled) whose allocation is
 * made to fail; set only by the headless runner, to reach start-up's
 * failure paths. */
extern int FailPoolNumber;

/* Allocates the vertex, loaded and compiled pools, zero-filled, in that
 * order, of the sizes set, and with the loaded pool the reader's room.
 * Shows the message of the first that fails and returns 0; returns 1
 * when all exist. */
int AllocatePools(void);

/* Replaces the compiled pool by a zero-filled one of records records
 * (at least the loaded pool's). 0, with the compiled pool's message,
 * when it cannot be had; the old pool then stays. */
int ResizeCompiledPool(int records);

/* Makes the vertex pool hold at least vertices records and the compiled
 * pool at least compiled, allocating all three pools when none exist
 * yet. What the pools held is lost where one grows. 0, with the message
 * of the pool that could not be had, when memory ran out. */
int ReservePools(int vertices, int compiled);

/* The smallest and the largest pool that may be asked for; a pool of N
 * records holds N - 5 vertices, so the smallest holds one. */
#define MIN_POOL_RECORDS 6
#define MAX_POOL_RECORDS 100000000

/* What reading one open file gave. */
enum {
    READ_LOADED = 1, /* the model holds the file */
    READ_FAILED = 0  /* a message was shown and the counts were reset */
};

/* Reads an open text stream into the vertex pool and the loaded pool:
 * the vertex section, the bounds, the clip vertices and the segment
 * section. Every failure shows its message through DisplayMessageBox,
 * then resets the counts. Does not close the stream. The pools must
 * exist (AllocatePools). */
int ReadLineList(FILE* infile);

/* The bounds' start before the first vertex, and their widening by one
 * vertex: floor and ceiling of its coordinates. */
void StartBounds(void);
void ExtendBounds(const VERTEX_TYPE* pvertex);

/* Appends the four clip vertices to vertices 0 to numvertices - 1, 5%
 * of the bounds' span outside the bounds, and sets realnumvertices to
 * the vertices before them. 0 when the vertex pool cannot take them. */
int PlaceClipVertices(void);

/* Counts the vertex and segment records that reading the open stream
 * would find, without storing them: up to each section's end, a read
 * error, or a record that consumes nothing (which the reader would read
 * again until its limit). For pools sized from the input. */
void CountLineListRecords(FILE* infile, long* pvertices, long* psegments);

#endif
