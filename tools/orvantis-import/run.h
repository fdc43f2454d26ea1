// What orvantis-import does once its command line is read.
#ifndef ORVANTIS_TOOLS_IMPORT_RUN_H
#define ORVANTIS_TOOLS_IMPORT_RUN_H

#include <cstdio>

#include "tools/orvantis-import/options.h"

namespace orvantis::importer {

// Converts (or lists) the maps; line lists for `-` and the list go to out,
// messages to err, one a line as `WAD: MAP: LUMP: text`. Returns the exit
// code. A map that fails is not written; the others still are.
int run(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace orvantis::importer

#endif
