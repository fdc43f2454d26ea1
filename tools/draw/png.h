// A raster as PNG bytes, through libpng (png.cpp) or on Windows the
// Windows Imaging Component (png_windows.cpp).
#pragma once

#include <string>
#include <vector>

#include "tools/draw/raster.h"

namespace orvantis::draw {

// 8-bit RGB. Empty, with error set to the encoder's reason, when
// encoding fails.
std::vector<unsigned char> EncodePng(const Raster& raster, std::string& error);

}  // namespace orvantis::draw
