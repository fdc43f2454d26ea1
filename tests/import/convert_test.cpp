// Finding maps in a directory and converting their records: the rule for
// vertices, segments, heights and colours, in both binary layouts.
#include <gtest/gtest.h>

#include "tests/import/wad_builder.h"
#include "tools/orvantis-import/map.h"
#include "tools/orvantis-import/wad.h"

using namespace orvantis;
using namespace orvantis::test;

namespace {

// UDMF is left out because MapRecords::lumps writes only these two binary layouts.
const maps::Format kBinaryFormats[] = {maps::Format::doom, maps::Format::hexen};

// Vertex 2 is named by no linedef, so it is dropped and the later ones move down: old vertex 3
// becomes 2 and old vertex 4 becomes 3. The first linedef, {3, 1}, therefore comes out as 2,1.
TEST(Convert, UsedVerticesInWadOrderAndTheRightSectorOfEachLinedef)
{
    MapRecords map;
    map.vertices = {{0, 0}, {64, 0}, {500, 500}, {64, 64}, {-32768, 32767}};
    // Every sector gets its own heights, so a wrong lookup shows in the text: sector 3 has floor
    // -24 and ceiling 103, sector 17 has -136 and 117. Eighteen sectors are needed to reach number
    // 17, whose expected colour is 1, its remainder by 16.
    for (int i = 0; i < 18; ++i) map.sectors.push_back({-8 * i, 100 + i});
    map.sidedef_sectors = {3, 17, 40, 0xffff};
    map.linedefs = {
        {3, 1, 0, 1},            // sector 3
        {1, 0, 1, 0},            // sector 17: colour 1; the left side does not count
        {0, 4, 0xffff, 0},       // no right side
        {4, 3, 7, 0xffff},       // a right sidedef that does not exist
        {0, 3, 2, 0xffff},       // its sector does not exist
        {1, 3, 3, 0xffff},       // nor does this one
    };
    // A segment reads start,end, ceiling,floor, colour, with the ceiling first although Sector
    // holds the floor first. Linedefs without a usable right sector stay in the list with zeros.
    // Each of the two parts closes with a 2147483647 line.
    const std::string expected =
        "0,0,\n64,0,\n64,64,\n-32768,32767,\n2147483647,0,\n"
        "2,1, 103,-24, 3\n"
        "1,0, 117,-136, 1\n"
        "0,3, 0,0, 0\n"
        "3,2, 0,0, 0\n"
        "0,2, 0,0, 0\n"
        "1,2, 0,0, 0\n"
        "2147483647,0, 0,0, 0\n";
    // The sidedef numbers lie two bytes further on in a Hexen linedef, so reading one by the Doom
    // layout would not give this text.
    for (maps::Format format : kBinaryFormats) {
        const maps::LineList list = maps::convert(map.lumps(format));
        EXPECT_EQ(list.text, expected) << maps::format_name(format);
        EXPECT_EQ(list.vertices, 4u);
        EXPECT_EQ(list.segments, 6u);
        EXPECT_TRUE(list.warnings.empty());
    }
}

TEST(Convert, LinedefNamingAMissingVertexIsSkippedWithAWarning)
{
    MapRecords map;
    map.vertices = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    // A skipped linedef must not mark its good end as used, or vertex 3 would be listed. The two
    // bad linedefs also cover both wordings of the warning, for one missing vertex and for two.
    map.linedefs = {{0, 1}, {3, 5}, {7, 9}, {1, 2}};  // vertex 3 is named only by a skipped one
    const maps::LineList list = maps::convert(map.lumps(maps::Format::doom));
    EXPECT_EQ(list.text, "0,0,\n8,0,\n8,8,\n2147483647,0,\n0,1, 0,0, 0\n1,2, 0,0, 0\n2147483647,0, 0,0, 0\n");
    EXPECT_EQ(list.warnings, (std::vector<std::string>{
                                 "LINEDEFS: linedef 1 names vertex 5, which does not exist (VERTEXES holds 4); skipped",
                                 "LINEDEFS: linedef 2 names vertices 7 and 9, which do not exist (VERTEXES holds 4); "
                                 "skipped",
                             }));
}

TEST(Convert, AMapWithoutLinedefsGivesOnlyTheEndMarkers)
{
    MapRecords map;
    map.vertices = {{0, 0}};
    const maps::LineList list = maps::convert(map.lumps(maps::Format::doom));
    EXPECT_EQ(list.text, "2147483647,0,\n2147483647,0, 0,0, 0\n");
    EXPECT_EQ(list.warnings, std::vector<std::string>{"LINEDEFS: no linedef to convert; the line list is empty"});
}

TEST(Convert, LumpsOfPartRecordsAreRefused)
{
    MapRecords map;
    map.vertices = {{0, 0}, {1, 0}};
    map.linedefs = {{0, 1, 0}};
    map.sidedef_sectors = {0};
    map.sectors = {{0, 8}};
    // Each row is met by a single extra byte on one lump: one 14-byte linedef becomes 15 bytes,
    // two 4-byte vertices become 9.
    struct {
        maps::Format format;
        std::vector<std::uint8_t> maps::MapLumps::*lump;
        const char* message;
    } cases[] = {
        {maps::Format::doom, &maps::MapLumps::linedefs,
         "LINEDEFS: 15 bytes is not a whole number of 14-byte Doom linedefs"},
        {maps::Format::hexen, &maps::MapLumps::linedefs,
         "LINEDEFS: 17 bytes is not a whole number of 16-byte Hexen linedefs"},
        {maps::Format::doom, &maps::MapLumps::sidedefs, "SIDEDEFS: 31 bytes is not a whole number of 30-byte sidedefs"},
        {maps::Format::doom, &maps::MapLumps::vertexes, "VERTEXES: 9 bytes is not a whole number of 4-byte vertices"},
        {maps::Format::doom, &maps::MapLumps::sectors, "SECTORS: 27 bytes is not a whole number of 26-byte sectors"},
    };
    for (const auto& c : cases) {
        maps::MapLumps lumps = map.lumps(c.format);
        (lumps.*c.lump).push_back(0);
        try {
            maps::convert(lumps);
            // Unlike FAIL, this does not return, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const wad::FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Only the names are filled in and the other two fields are zero, so the maps below must be found
// from the names and their order alone.
std::vector<wad::Lump> directory_of(const std::vector<std::string>& names)
{
    std::vector<wad::Lump> lumps;
    for (const std::string& name : names) lumps.push_back({name, 0, 0});
    return lumps;
}

TEST(FindMaps, MarkersFollowedByMapLumps)
{
    const auto directory = directory_of({
        "PLAYPAL",                                                   // 0
        "E1M1", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS",  // 1-6
        "GL_E1M1", "GL_VERT", "GL_SEGS",                             // 7-9: GL nodes, no map
        "MAP07", "THINGS", "LINEDEFS", "VERTEXES", "BEHAVIOR", "SCRIPTS",  // 10-15
        "map08", "TEXTMAP", "ZNODES", "ENDMAP",                      // 16-19
        "LONELY", "F_START", "FLOOR1", "F_END",                      // 20-23: no map lumps
        "Start", "things", "linedefs",                               // 24-26
    });
    const std::vector<maps::MapEntry> found = maps::find_maps(directory);
    // A wrong count must stop the test here, since the loop below uses positions in found to index
    // expected.
    ASSERT_EQ(found.size(), 4u);
    const struct {
        const char* name;
        maps::Format format;
        // Positions in the directory, without the marker's own: E1M1 stands at 1 and its lumps at
        // 2 to 6.
        std::vector<std::size_t> lumps;
    } expected[] = {
        {"E1M1", maps::Format::doom, {2, 3, 4, 5, 6}},
        {"MAP07", maps::Format::hexen, {11, 12, 13, 14, 15}},
        {"map08", maps::Format::udmf, {17, 18, 19}},
        {"Start", maps::Format::doom, {25, 26}},
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The name keeps its case from the directory, although lower-case lump names such as
        // linedefs still count as map lumps.
        EXPECT_EQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].format, expected[i].format) << found[i].name;
        EXPECT_EQ(found[i].lumps, expected[i].lumps) << found[i].name;
    }
}

}  // namespace
