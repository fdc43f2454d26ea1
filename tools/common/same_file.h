// Whether two paths name one file, so that a tool never writes over the
// file it reads.
#pragma once

#include <string>

namespace orvantis::cli {

// True when both exist and are the same file (device and inode, or the
// volume and file index on Windows).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace orvantis::cli
