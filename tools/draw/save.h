// Saving a picture through the one safe save, its format by the name.
#pragma once

#include <string>

#include "tools/draw/picture.h"

namespace orvantis::draw {

enum class PictureFormat { Svg, Png, Unknown };

// .svg or .png, in any case.
PictureFormat FormatOfPath(const std::string& path);

// Forms the file in memory and saves it. "" when saved; otherwise the
// reason, the system's where it gave one.
std::string SavePicture(const std::string& path, const Picture& picture, PictureFormat format);

}  // namespace orvantis::draw
