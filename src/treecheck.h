/* Checks and measures of a tree file read back with ReadBSPTreeFile:
 * its structure, its partition, its agreement with a line list, its
 * shape, and the first difference between two trees. */
#ifndef ORVANTIS_TREECHECK_H
#define ORVANTIS_TREECHECK_H

#include "src/treefile.h"

/* Every node's vertex indices, piece parameters (0 <= tstart <= tend <=
 * 65536: the writer gives a piece shorter than 2^-16 of its segment
 * equal ends) and children (-1 or a node), and the shape: every node
 * reached exactly once from node 0. Needs every node line read; sets
 * structuresound when nothing is wrong. */
void CheckTreeStructure(BSPTREEFILE_TYPE* ptree);

/* Every piece of a node's front subtree lies in front of or on the
 * node's line, and every piece of its back subtree behind or on it,
 * within what the 16.16 rounding of the file and the compile's own
 * tolerance allow. One problem for each side of a node that a piece
 * crosses, at the node's line. Needs a sound structure and every vertex
 * line read. */
void CheckTreePartition(BSPTREEFILE_TYPE* ptree);

/* The tree against the line list that the model holds (ReadLineList):
 * the same vertices as 16.16, every node a piece of a segment of the
 * list (vertices, wall top and bottom, colour), and the pieces of each
 * segment covering 0 to 65536 end to end once per copy of it. */
void CheckTreeAgainstList(BSPTREEFILE_TYPE* ptree);

/* Every check that what has been read allows; the list's when withlist. */
void CheckBSPTree(BSPTREEFILE_TYPE* ptree, int withlist);

/* The shape of the tree as reached from node 0 (nodes that cannot be
 * reached, or are reached again, are left out). Depths count the root
 * as 1. */
typedef struct TREESTATS_TAG {
    int nodes;         /* reached from node 0 */
    int leaves;
    int depth;
    double meanleafdepth;
    int frontnodes;    /* the root's front subtree */
    int frontheight;
    int backnodes;
    int backheight;
    int segments;      /* one for each segment: pieces that start at 0 */
} TREESTATS_TYPE;
void MeasureBSPTree(const BSPTREEFILE_TYPE* ptree, TREESTATS_TYPE* pstats);

/* Where two trees first differ, in the order of their lines. */
enum {
    TREES_SAME = 0,
    TREES_DIFFER_IN_VERTEX_COUNT,
    TREES_DIFFER_IN_VERTEX, /* at index */
    TREES_DIFFER_IN_NODE_COUNT,
    TREES_DIFFER_IN_NODE    /* at index */
};
int FindTreeDifference(const BSPTREEFILE_TYPE* pa, const BSPTREEFILE_TYPE* pb, int* pindex);

#endif
