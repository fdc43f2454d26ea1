// One run of the batch compiler: load, compile plainly, save, statistics.
#pragma once

#include "tools/orvantis-compile/options.h"

namespace orvantis::compile {

int Run(const Options& options);

}  // namespace orvantis::compile
