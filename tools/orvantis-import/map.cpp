/*
 * Finds the maps in a WAD directory, reads the lumps of one and turns its linedefs into the text
 * of a line list. find_maps records lumps as directory indices, which read_map looks up in the
 * WAD, so both must be given the same directory. convert works on the bytes alone, in three
 * passes: it checks the linedefs and marks the vertices they use, then numbers and writes those
 * vertices, then writes the segments. Lumps of a wrong size throw, while a linedef with a bad
 * vertex number costs only itself and a warning.
 */
#include "tools/orvantis-import/map.h"

#include <array>
#include <string_view>

#include "tools/orvantis-import/bytes.h"
#include "tools/orvantis-import/names.h"

namespace orvantis::maps {

namespace {

// The lumps of a Doom or Hexen map, in the order editors write them.
constexpr std::array<std::string_view, 12> kBinaryMapLumps = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
    "NODES", "SECTORS", "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS",
};

constexpr std::size_t kDoomLinedefSize = 14;
constexpr std::size_t kHexenLinedefSize = 16;
constexpr std::size_t kSidedefSize = 30;
constexpr std::size_t kVertexSize = 4;
constexpr std::size_t kSectorSize = 26;
constexpr std::uint16_t kNoSidedef = 0xffff;

bool is_binary_map_lump(std::string_view name)
{
    for (std::string_view lump : kBinaryMapLumps) {
        if (names::same_name(name, lump)) return true;
    }
    return false;
}

// Searches only the map's own indices, so a lump of the same name in another map is not picked up.
// Of duplicates within the map the first wins.
const wad::Lump* find_lump(const wad::Wad& wad, const MapEntry& map, std::string_view name)
{
    for (std::size_t index : map.lumps) {
        const wad::Lump& lump = wad.lumps()[index];
        if (names::same_name(lump.name, name)) return &lump;
    }
    return nullptr;
}

// An optional lump that is absent comes back empty, which record_count later takes as zero
// records.
std::vector<std::uint8_t> read_lump(const wad::Wad& wad, const MapEntry& map, std::string_view name, bool required)
{
    const wad::Lump* lump = find_lump(wad, map, name);
    if (lump == nullptr) {
        if (required) throw wad::FormatError(std::string(name) + ": missing from the map");
        return {};
    }
    return wad.read(*lump);
}

std::size_t record_count(const std::vector<std::uint8_t>& lump, std::size_t record_size, const char* lump_name,
                         const char* what)
{
    // With 14-byte linedefs, 28 bytes make 2 records and 30 bytes throw, since 2 are left over. An
    // empty lump passes with a count of 0.
    if (lump.size() % record_size != 0) {
        throw wad::FormatError(std::string(lump_name) + ": " + std::to_string(lump.size()) +
                               " bytes is not a whole number of " + std::to_string(record_size) + "-byte " + what);
    }
    return lump.size() / record_size;
}

void append_number(std::string& text, long value)
{
    text += std::to_string(value);
}

}  // namespace

const char* format_name(Format format)
{
    switch (format) {
    case Format::doom: return "Doom";
    case Format::hexen: return "Hexen";
    case Format::udmf: return "UDMF";
    }
    return "";
}

std::vector<MapEntry> find_maps(const std::vector<wad::Lump>& directory)
{
    std::vector<MapEntry> maps;
    std::size_t i = 0;
    // A marker needs an entry after it, so the last one is not tried. Adding to i, not subtracting
    // from the size, keeps an empty directory from wrapping round.
    while (i + 1 < directory.size()) {
        const std::string& name = directory[i].name;
        const std::string& next = directory[i + 1].name;
        MapEntry map;
        map.name = name;
        std::size_t j = i + 1;
        // A marker is known by what follows it, not by its own name. A TEXTMAP map runs through
        // ENDMAP, or to the end of the directory when there is none.
        if (names::same_name(next, "TEXTMAP")) {
            map.format = Format::udmf;
            while (j < directory.size() && !names::same_name(directory[j].name, "ENDMAP")) map.lumps.push_back(j++);
            if (j < directory.size()) map.lumps.push_back(j++);
        } else if (is_binary_map_lump(next) && !is_binary_map_lump(name)) {
            // The map ends at the first name that is not a map lump; the order of the lumps does
            // not matter. The marker itself must not bear a lump name, or THINGS followed by
            // LINEDEFS would pass for a map.
            while (j < directory.size() && is_binary_map_lump(directory[j].name)) {
                // The format stays Doom unless a BEHAVIOR lump turns up, and it later decides the
                // size of a linedef record.
                if (names::same_name(directory[j].name, "BEHAVIOR")) map.format = Format::hexen;
                map.lumps.push_back(j++);
            }
        } else {
            ++i;
            continue;
        }
        maps.push_back(std::move(map));
        // The scan goes on after the map's last lump: a marker at 0 with ten lumps after it
        // resumes at 11.
        i = j;
    }
    return maps;
}

MapLumps read_map(const wad::Wad& wad, const MapEntry& map)
{
    // find_maps does list UDMF maps, so they are turned away here, before any lump is read.
    if (map.format == Format::udmf) throw wad::FormatError("TEXTMAP: UDMF maps are not supported");
    MapLumps lumps;
    lumps.format = map.format;
    lumps.linedefs = read_lump(wad, map, "LINEDEFS", true);
    lumps.sidedefs = read_lump(wad, map, "SIDEDEFS", false);
    lumps.vertexes = read_lump(wad, map, "VERTEXES", true);
    lumps.sectors = read_lump(wad, map, "SECTORS", false);
    return lumps;
}

LineList convert(const MapLumps& map)
{
    const bool hexen = map.format == Format::hexen;
    const std::size_t linedef_size = hexen ? kHexenLinedefSize : kDoomLinedefSize;
    const std::size_t linedefs =
        record_count(map.linedefs, linedef_size, "LINEDEFS", hexen ? "Hexen linedefs" : "Doom linedefs");
    const std::size_t sidedefs = record_count(map.sidedefs, kSidedefSize, "SIDEDEFS", "sidedefs");
    const std::size_t vertexes = record_count(map.vertexes, kVertexSize, "VERTEXES", "vertices");
    const std::size_t sectors = record_count(map.sectors, kSectorSize, "SECTORS", "sectors");
    // In both layouts the right sidedef comes 4 bytes before the record's end.
    const std::size_t right_offset = linedef_size - 4;

    LineList out;
    std::vector<bool> kept(linedefs, false);
    // Holds -1 for a vertex no kept linedef uses, 0 once one does, and its final number after the
    // second pass. If only vertices 0 and 3 of four are used, it ends as 0, -1, -1, 1.
    std::vector<long> renumbered(vertexes, -1);
    for (std::size_t i = 0; i < linedefs; ++i) {
        const std::uint8_t* linedef = map.linedefs.data() + i * linedef_size;
        // The ends are read as unsigned, so a check against the vertex count is enough to keep
        // them in range.
        const std::uint16_t ends[2] = {bytes::u16(linedef), bytes::u16(linedef + 2)};
        const bool first_missing = ends[0] >= vertexes, second_missing = ends[1] >= vertexes;
        if (first_missing || second_missing) {
            const std::string named = first_missing && second_missing
                                          ? "vertices " + std::to_string(ends[0]) + " and " + std::to_string(ends[1]) +
                                                ", which do not exist"
                                          : "vertex " + std::to_string(ends[first_missing ? 0 : 1]) +
                                                ", which does not exist";
            out.warnings.push_back("LINEDEFS: linedef " + std::to_string(i) + " names " + named +
                                   " (VERTEXES holds " + std::to_string(vertexes) + "); skipped");
            continue;
        }
        // Marked only after both ends have passed, so the last pass can look them up in renumbered
        // without checking again.
        kept[i] = true;
        renumbered[ends[0]] = 0;
        renumbered[ends[1]] = 0;
    }

    for (std::size_t v = 0; v < vertexes; ++v) {
        if (renumbered[v] < 0) continue;
        // The running count serves as the next number, so the numbers have no gaps and follow the
        // order in which the vertices are written.
        renumbered[v] = static_cast<long>(out.vertices++);
        const std::uint8_t* vertex = map.vertexes.data() + v * kVertexSize;
        append_number(out.text, bytes::s16(vertex));
        out.text += ',';
        append_number(out.text, bytes::s16(vertex + 2));
        out.text += ",\n";
    }
    // Closes the vertex part, and is written even when no vertex was used.
    out.text += "2147483647,0,\n";

    for (std::size_t i = 0; i < linedefs; ++i) {
        if (!kept[i]) continue;
        const std::uint8_t* linedef = map.linedefs.data() + i * linedef_size;
        long top = 0, bottom = 0, colour = 0;
        // The offset is 10 in a Doom linedef and 12 in a Hexen one.
        const std::uint16_t right = bytes::u16(linedef + right_offset);
        // The marker is tested apart from the range, because a lump of more than 65535 sidedefs
        // would make 0xffff a valid index. With no usable sidedef or sector the segment is still
        // written, its top, bottom and colour 0.
        if (right != kNoSidedef && right < sidedefs) {
            // The sector number is the last two bytes of the 30-byte sidedef.
            const std::uint16_t sector = bytes::u16(map.sidedefs.data() + right * kSidedefSize + 28);
            if (sector < sectors) {
                const std::uint8_t* record = map.sectors.data() + sector * kSectorSize;
                // A sector record starts with its floor height, followed by the ceiling height.
                bottom = bytes::s16(record);
                top = bytes::s16(record + 2);
                // Brings the sector number into 0 to 15, so sector 35 gets colour 3.
                colour = sector % 16;
            }
        }
        append_number(out.text, renumbered[bytes::u16(linedef)]);
        out.text += ',';
        append_number(out.text, renumbered[bytes::u16(linedef + 2)]);
        out.text += ", ";
        append_number(out.text, top);
        out.text += ',';
        append_number(out.text, bottom);
        out.text += ", ";
        append_number(out.text, colour);
        out.text += '\n';
        ++out.segments;
    }
    out.text += "2147483647,0, 0,0, 0\n";
    // Also reached when every linedef was skipped; the text then holds just the two closing lines.
    if (out.segments == 0) out.warnings.push_back("LINEDEFS: no linedef to convert; the line list is empty");
    return out;
}

}  // namespace orvantis::maps
