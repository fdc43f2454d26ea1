/*
 * Reads the string's own memory through fmemopen, without a copy.
 */
#include "platform/files/stream.h"

#include <stdio.h>

namespace orvantis::files {

Stream StreamOf(std::string& bytes)
{
    return Stream(fmemopen(bytes.data(), bytes.size(), "r"));
}

}  // namespace orvantis::files
