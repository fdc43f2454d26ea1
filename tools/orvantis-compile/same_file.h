// Whether two paths name one file, so that a tree is never written over
// the line list it was made from.
#pragma once

#include <string>

namespace orvantis::compile {

// True when both exist and are the same file (device and inode, or the
// volume and file index on Windows).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace orvantis::compile
