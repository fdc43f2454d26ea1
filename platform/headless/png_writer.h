// Client pixels as a PNG file.
#ifndef ORVANTIS_PLATFORM_HEADLESS_PNG_WRITER_H
#define ORVANTIS_PLATFORM_HEADLESS_PNG_WRITER_H

#include <string>

#include "platform/frontend.h"

namespace orvantis::headless {

// Writes `pixels` (at least 1 by 1) as an 8-bit RGB PNG; "" on success,
// otherwise what went wrong.
std::string write_png(const std::string& path, platform::PixelView pixels);

}  // namespace orvantis::headless

#endif
