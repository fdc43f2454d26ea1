/* Limits, tolerances and fixed texts' sizes of the system, in one place. */
#ifndef ORVANTIS_CONSTANTS_H
#define ORVANTIS_CONSTANTS_H

#include <float.h>

/* Every build must make the same trees: stored values are formed in an
 * x87-style 64-bit-mantissa long double and rounded to double once. */
static_assert(LDBL_MANT_DIG == 64,
              "ORVANTIS needs a long double with a 64-bit mantissa (x86-64 with GCC, Clang or MinGW)");

/* Records in each pool. The user sees MAX_NUM_LINESEGS by name in the
 * out-of-space message, so the name stays. One record of the vertex and
 * loaded pools always stays free for the end marker the reader reads
 * before it knows it is one. */
#define MAX_NUM_VERTICES 1000
#define MAX_NUM_LINESEGS 1000

/* Both sections of a line-list file end at this value (INT32_MAX). */
#define END_MARKER 2147483647

/* A side value within this of zero counts as on the line. Not scaled by
 * the splitter's length, so it is narrower for longer splitters. */
#define ON_LINE_TOLERANCE 0.00001

/* The clip frame lies this fraction of the bounds' span outside them. */
#define CLIP_MARGIN 0.05

/* Largest coordinate or wall height the model accepts. Anything larger
 * would overflow the 32-bit bounds and the view mapping. */
#define MODEL_MAX_MAGNITUDE 1000000000.0

/* The clipped splitter interval starts here; a side still at this value
 * has not been bounded by any ancestor. */
#define UNBOUNDED_T 1000000.0

/* The file-name, file-title and filter buffers of the file dialogs. */
#define FILE_BUFFER_SIZE 256

/* lStructSize of the file dialogs: the structure without its later
 * extension fields, 76 bytes on 32-bit Windows. */
#define OFN_STRUCT_SIZE OPENFILENAME_SIZE_VERSION_400A

#endif
