// The maps of a WAD: finding them in the directory, reading their lumps
// and converting their walls to a line list.
#ifndef ORVANTIS_TOOLS_IMPORT_MAP_H
#define ORVANTIS_TOOLS_IMPORT_MAP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/orvantis-import/wad.h"

namespace orvantis::maps {

enum class Format { doom, hexen, udmf };

const char* format_name(Format format);

struct MapEntry {
    std::string name;                 // the marker's name, as stored
    Format format = Format::doom;
    std::vector<std::size_t> lumps;   // directory indices of the lumps after the marker
};

// Every marker followed by map lumps (THINGS, LINEDEFS, ... or TEXTMAP),
// in directory order.
std::vector<MapEntry> find_maps(const std::vector<wad::Lump>& directory);

// The lumps the conversion needs. SIDEDEFS and SECTORS may be empty.
struct MapLumps {
    Format format = Format::doom;
    std::vector<std::uint8_t> linedefs;
    std::vector<std::uint8_t> sidedefs;
    std::vector<std::uint8_t> vertexes;
    std::vector<std::uint8_t> sectors;
};

// Throws wad::FormatError, its text starting with the lump's name, for a
// UDMF map, a missing LINEDEFS or VERTEXES and a lump outside the file;
// wad::SystemError when the file cannot be read.
MapLumps read_map(const wad::Wad& wad, const MapEntry& map);

struct LineList {
    std::string text;
    std::size_t vertices = 0;
    std::size_t segments = 0;
    std::vector<std::string> warnings;  // each starts with the lump's name
};

// The line list of the map's walls: the vertices its linedefs use,
// renumbered from 0 in WAD order, and one segment a linedef, its top,
// bottom and colour from the sector of its right sidedef. A linedef naming
// a vertex that does not exist is left out with a warning. Throws
// wad::FormatError for a lump that is not a whole number of records.
LineList convert(const MapLumps& map);

}  // namespace orvantis::maps

#endif
