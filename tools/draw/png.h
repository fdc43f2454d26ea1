// A raster as PNG bytes, through libpng.
#pragma once

#include <string>
#include <vector>

#include "tools/draw/raster.h"

namespace orvantis::draw {

// 8-bit RGB. Empty, with error set to libpng's reason, when encoding
// fails.
std::vector<unsigned char> EncodePng(const Raster& raster, std::string& error);

}  // namespace orvantis::draw
