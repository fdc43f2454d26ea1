// A picture as SVG text.
#pragma once

#include <string>

#include "tools/draw/picture.h"

namespace orvantis::draw {

// A standalone SVG document of the picture's size: a white ground and
// one <line> for each stroke, in order.
std::string FormatSvg(const Picture& picture);

}  // namespace orvantis::draw
