/* The compile: its steps, splitter selection and partitioning. The
 * window-side driver is CompileBSPTree (driver.h). */
#ifndef ORVANTIS_COMPILER_H
#define ORVANTIS_COMPILER_H

#include "src/main.h"

/* The clip frame of the running compile: ClipTop -> ClipBottom ->
 * ClipLeft -> ClipRight -> root, all through pfronttree. */
extern LINESEG_TYPE ClipTop;
extern LINESEG_TYPE ClipBottom;
extern LINESEG_TYPE ClipLeft;
extern LINESEG_TYPE ClipRight;

/* The root that selection returned to the driver, or null. */
extern LINESEG_TYPE* pCompiledTree;

/* Nodes that selection has placed in the running compile. */
extern int NodesPlaced;

/* The work arrays of selection for lists of up to records records;
 * AllocatePools and ResizeCompiledPool make them with the compiled
 * pool. 0 when they cannot be had. */
int AllocateSelectionWork(int records);

/* Gives back the memory that the work arrays took in a compile, keeping
 * room for them, so that saving a large tree does not add to it. 0 when
 * the room cannot be had again: then no compile may run until
 * AllocateSelectionWork succeeds. */
int ReleaseSelectionWork(void);

/* The compute steps of a compile, in the order CompileBSPTree calls them. */

/* Copies the whole loaded pool into the compiled pool and relinks it,
 * fills the clip frame, sets NumCompiledLinesegs and Compiling. */
void PrepareCompile(void);

/* The first SelectBSPTree call: the whole compiled list under the clip
 * frame. The root, or null when the compile stopped. */
LINESEG_TYPE* RunSelection(void);

/* Moves the root into slot 0, every link to slot 0 following it. */
void MoveRootToSlotZero(LINESEG_TYPE* proot);

/* A compile with no window: prepare, select, clear Compiling and, when
 * the tree was built whole, move its root into slot 0. Shows no outcome.
 * The root, now in slot 0, or null. */
LINESEG_TYPE* CompileLineList(void);

/* The clip frame from the clip vertices, with the tree whose root is in
 * slot 0 below it: the frame of a finished compile (whose root has been
 * moved since selection hung it there) or of a tree read back, for the
 * clipped splitters of a picture. */
void FrameCompiledTree(void);

/* The outcome messages of a compile that returned null, and of a plain
 * compile that succeeded. */
void ShowCompileFailure(void);
void ShowCompileSuccess(void);

/* Chooses the splitter of a list, links it under *pParentsChildPointer,
 * shows the step in a visible compile and partitions the list. The
 * splitter, or null when the compile is to stop. */
LINESEG_TYPE* SelectBSPTree(LINESEG_TYPE* plineseghead, LINESEG_TYPE* pCurrentTree,
                            LINESEG_TYPE** pParentsChildPointer);

/* Sorts the list into front and back lists around prootline, splitting
 * what straddles it, and builds both subtrees. prootline, or null. */
LINESEG_TYPE* BuildBSPTree(LINESEG_TYPE* plineseghead, LINESEG_TYPE* prootline, LINESEG_TYPE* pCurrentTree);

/* Splits that the last compile made, and the depth of its tree (1 for a
 * single node); for the batch compiler's statistics. */
int CompileSplitCount(void);
int TreeDepth(const LINESEG_TYPE* pnode);

/* Line tests that selection would make if it tried every pair in full;
 * the benchmarks set it beside LineTestCount. */
extern unsigned long long SelectionPairCount;

#endif
