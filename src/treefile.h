/* The BSP tree file read back: every line checked against what the
 * writer writes, its values kept as written, and the tree placed in the
 * pools for drawing. */
#ifndef ORVANTIS_TREEFILE_H
#define ORVANTIS_TREEFILE_H

#include <stdio.h>

/* One vertex line: 16.16 coordinates. */
typedef struct TREEVERTEX_TAG {
    long x;
    long y;
    long line;
} TREEVERTEX_TYPE;

/* One node line, every field as written: vertex indices, 16.16 wall top,
 * wall bottom and piece parameters, child slots (-1 for none), colour. */
typedef struct TREENODE_TAG {
    long startvertex;
    long endvertex;
    long walltop;
    long wallbottom;
    long tstart;
    long tend;
    long front;
    long back;
    long color;
    long line;
} TREENODE_TYPE;

/* A fault of a tree file, at one of its lines. text is a fixed text,
 * which may hold one %ld for argument. */
typedef struct TREEPROBLEM_TAG {
    long line;
    const char* text;
    long argument;
} TREEPROBLEM_TYPE;

/* A tree file as read. */
typedef struct BSPTREEFILE_TAG {
    long version;
    int numvertices; /* the vertex lines found */
    int numnodes;    /* the node lines found */
    TREEVERTEX_TYPE* pvertices;
    TREENODE_TYPE* pnodes;
    long vertexcountline; /* lines of the two counts, 0 when never reached */
    long nodecountline;
    int whole;            /* every line from the header to the trailer is there */
    int verticesread;     /* every vertex line read */
    int nodesread;        /* every node line read */
    int structuresound;   /* set by CheckTreeStructure */
    TREEPROBLEM_TYPE* pproblems;
    int numproblems;
    int problemsize;
    int outofmemory;
} BSPTREEFILE_TYPE;

/* What reading a tree file gave. */
enum {
    TREEFILE_READ = 1,      /* read to its end; its faults are among the problems */
    TREEFILE_READ_ERROR = 0, /* the stream failed; errno says why */
    TREEFILE_NO_MEMORY = -1
};

/* Reads an open stream into ptree (which the caller frees with
 * FreeBSPTreeFile, whatever the result). Every line is checked for the
 * form the writer gives it; faults are recorded as problems. CR LF line
 * ends are taken as LF. Does not close the stream. */
int ReadBSPTreeFile(FILE* infile, BSPTREEFILE_TYPE* ptree);

void FreeBSPTreeFile(BSPTREEFILE_TYPE* ptree);

/* Records a problem; sets outofmemory when it cannot. */
void AddTreeProblem(BSPTREEFILE_TYPE* ptree, long line, const char* text, long argument);

/* The text that the writer writes for a vertex and for a node, without
 * the line end. */
void FormatTreeVertexLine(const TREEVERTEX_TYPE* pvertex, char* text, size_t size);
void FormatTreeNodeLine(const TREENODE_TYPE* pnode, char* text, size_t size);

/* Puts a tree whose structure is sound (CheckTreeStructure) into the
 * model: its vertices (16.16 / 65536) with the bounds and the four clip
 * vertices as the line-list reader makes them, its nodes into the
 * compiled pool with their child pointers, and the clip frame above node
 * 0. The pools grow to the file's counts. 0, with the message of the
 * pool, when memory ran out. */
int PlaceBSPTree(const BSPTREEFILE_TYPE* ptree);

#endif
