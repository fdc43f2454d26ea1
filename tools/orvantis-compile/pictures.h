// The pictures of the compiled tree that --svg and --png ask for.
#pragma once

#include "tools/orvantis-compile/options.h"

namespace orvantis::compile {

// A usage error when a picture would be written over the input or the
// tree; -1 otherwise.
int CheckPictureNames(const Options& options);

// Draws the tree just compiled into each picture asked for, saving each
// the safe way. kWritten, or kSaveFailed with the failure and its reason
// on stderr.
int SavePictures(const Options& options);

}  // namespace orvantis::compile
