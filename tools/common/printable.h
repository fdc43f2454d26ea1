// Names of files as the tools print them: a name can hold any byte, and
// control characters must not reach the terminal raw.
#pragma once

#include <string>

namespace orvantis::cli {

// The name with control characters (C0, DEL, and C1 as UTF-8) written as
// \xHH; everything else as it is.
std::string Printable(const std::string& name);

}  // namespace orvantis::cli
