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
 * order. Shows the message of the first that fails and returns 0;
 * returns 1 when all three exist. */
int AllocatePools(void);

/* What reading one open file gave. */
enum {
    READ_LOADED = 1, /* the model holds the file */
    READ_FAILED = 0  /* a message was shown and the counts were reset */
};

/* Reads an open text stream into the vertex pool and the loaded pool:
 * the vertex section, the bounds, the clip vertices and the segment
 * section. Every failure shows its message through DisplayMessageBox,
 * then resets the counts. Does not close the stream. */
int ReadLineList(FILE* infile);

/* Asks for a line-list file with the open dialog and reads it, showing
 * the dialog again after every failed attempt. 1 when a file was loaded
 * or the dialog was left; 0 when a string resource failed to load. */
int LoadLineFile(void);

#endif
