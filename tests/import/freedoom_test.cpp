// The real Freedoom WADs: every map converts, and the maps kept in
// tests/data/freedoom come out byte for byte as those files.
#include <sys/stat.h>

#include <set>

#include <gtest/gtest.h>

#include "tests/import/wad_builder.h"
#include "tools/orvantis-import/map.h"
#include "tools/orvantis-import/wad.h"

using namespace orvantis;
using namespace orvantis::test;

namespace {

std::string wad_path(const std::string& wad)
{
    return std::string(FREEDOOM_DIR) + "/" + wad + ".wad";
}

// Skips the test when the Debian package freedoom is not installed.
#define NEED_WAD(path)                                                                                   \
    do {                                                                                                 \
        struct stat st;                                                                                  \
        if (::stat((path).c_str(), &st) != 0)                                                            \
            GTEST_SKIP() << (path) << " is missing: install the Debian package freedoom to run this test"; \
    } while (0)

class EveryMap : public ::testing::TestWithParam<const char*> {};

// Each map converts without a warning; its line list has one segment a
// linedef, and every vertex it lists is the end of a segment.
TEST_P(EveryMap, Converts)
{
    const std::string path = wad_path(GetParam());
    // This has to stand in the test body, since GTEST_SKIP returns from the function it is in, and
    // before the WAD is opened.
    NEED_WAD(path);
    const wad::Wad wad(path);
    const std::vector<maps::MapEntry> found = maps::find_maps(wad.lumps());
    EXPECT_EQ(found.size(), std::string(GetParam()) == "freedoom1" ? 36u : 32u);
    for (const maps::MapEntry& map : found) {
        SCOPED_TRACE(map.name);
        const maps::MapLumps lumps = maps::read_map(wad, map);
        const maps::LineList list = maps::convert(lumps);
        EXPECT_TRUE(list.warnings.empty());
        // A Doom linedef is 14 bytes, and with no warning none was skipped, so the counts must
        // agree.
        EXPECT_EQ(list.segments, lumps.linedefs.size() / 14);
        std::set<long> ends;
        std::size_t lines = 0, at = 0;
        for (std::size_t next; (next = list.text.find('\n', at)) != std::string::npos; at = next + 1, ++lines) {
            long start, end;
            if (lines > list.vertices && std::sscanf(list.text.c_str() + at, "%ld,%ld,", &start, &end) == 2) {
                ends.insert(start);
                ends.insert(end);
            }
        }
        EXPECT_EQ(at, list.text.size());  // a final newline
        EXPECT_EQ(lines, list.vertices + list.segments + 2);
        // The closing line of the segments also scans as two numbers, so its 2147483647 has to go
        // before the set is counted.
        ends.erase(2147483647);
        // An empty set must stop the test, because its first and last elements are read below.
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.size(), list.vertices);
        // As many distinct numbers as there are vertices, with 0 the least and one below the count
        // the greatest, run without a gap.
        EXPECT_EQ(*ends.begin(), 0);
        EXPECT_EQ(*ends.rbegin(), static_cast<long>(list.vertices) - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Freedoom, EveryMap, ::testing::Values("freedoom1", "freedoom2"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct Kept {
    const char* wad;
    const char* map;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Kept;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Kept& kept, std::ostream* out)
{
    *out << kept.wad << " " << kept.map;
}

class KeptMap : public ::testing::TestWithParam<Kept> {};

TEST_P(KeptMap, EqualsItsFile)
{
    const std::string path = wad_path(GetParam().wad);
    NEED_WAD(path);
    const wad::Wad wad(path);
    for (const maps::MapEntry& map : maps::find_maps(wad.lumps())) {
        if (map.name != GetParam().map) continue;
        const std::string kept = std::string(ORVANTIS_SOURCE_DIR) + "/tests/data/freedoom/" + GetParam().wad + "-" +
                                 GetParam().map + "-full.lin";
        const std::string expected = read_file(kept);
        // read_file reports a missing file as this text, so without the check the map would merely
        // seem to differ.
        ASSERT_NE(expected, "<absent>") << kept;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both line lists, as
        // EXPECT_EQ would.
        EXPECT_TRUE(maps::convert(maps::read_map(wad, map)).text == expected) << "differs from " << kept;
        return;
    }
    FAIL() << GetParam().map << " not found in " << path;
}

INSTANTIATE_TEST_SUITE_P(Freedoom, KeptMap,
                         ::testing::Values(Kept{"freedoom1", "E1M1"}, Kept{"freedoom1", "E1M5"},
                                           Kept{"freedoom1", "E2M8"}, Kept{"freedoom1", "E3M2"},
                                           Kept{"freedoom2", "MAP12"}, Kept{"freedoom2", "MAP20"},
                                           Kept{"freedoom2", "MAP21"}),
                         [](const ::testing::TestParamInfo<Kept>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the dash of the file name cannot be used.
                             return std::string(info.param.wad) + "_" + info.param.map;
                         });

}  // namespace
