/*
 * Chooses a picture format from a file name and writes a picture in it. SavePicture encodes the
 * whole picture in memory, as SVG text or as PNG by way of a raster, before Save is called, so a
 * failed PNG encoding leaves an existing file as it was. Errors travel as strings, with an empty
 * one for success.
 */
#include "tools/draw/save.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/save.h"
#include "tools/draw/png.h"
#include "tools/draw/raster.h"
#include "tools/draw/svg.h"

namespace orvantis::draw {

namespace {

// Only the path's letters are lowered, so the suffix must be given in lower case: "A.PNG" matches
// ".png".
bool EndsWith(const std::string& path, const std::string& suffix)
{
    if (path.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

std::string Save(const std::string& path, const char* data, std::size_t size, int flags)
{
    char reason[256] = "";
    if (SaveFileSafely(path.c_str(), data, size, flags, reason, sizeof reason) == SAVE_DONE)
        return "";
    // An empty string would read as success, so a failure with no reason gets a general one.
    return reason[0] != '\0' ? reason : "cannot be written";
}

}  // namespace

PictureFormat FormatOfPath(const std::string& path)
{
    if (EndsWith(path, ".svg"))
        return PictureFormat::Svg;
    if (EndsWith(path, ".png"))
        return PictureFormat::Png;
    return PictureFormat::Unknown;
}

std::string SavePicture(const std::string& path, const Picture& picture, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Svg: {
        std::string text = FormatSvg(picture);
        return Save(path, text.data(), text.size(), SAVE_TEXT);
    }
    case PictureFormat::Png: {
        std::string error;
        std::vector<unsigned char> bytes = EncodePng(Rasterise(picture), error);
        if (bytes.empty())
            return error;
        return Save(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), SAVE_BINARY);
    }
    case PictureFormat::Unknown:
        break;
    }
    return "no picture format";
}

}  // namespace orvantis::draw
