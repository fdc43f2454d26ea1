// The tool on hand-made WADs: a PWAD of two maps, one in the Hexen layout,
// and the same WAD damaged in every way the reader must refuse.
#include <functional>

#include <gtest/gtest.h>

#include "tests/import/wad_builder.h"

using namespace orvantis;
using namespace orvantis::test;

namespace {

// A square room in the Doom layout and a triangle in the Hexen layout.
std::vector<TestLump> two_maps()
{
    MapRecords room;
    room.vertices = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    room.linedefs = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 0, 0}};
    room.sidedef_sectors = {0};
    room.sectors = {{0, 72}};
    MapRecords triangle;
    // The vertex 99,99 is named by no linedef, so MAP02 has four vertices in its lump and three in
    // its line list.
    triangle.vertices = {{-16, -16}, {16, -16}, {0, 16}, {99, 99}};
    triangle.linedefs = {{0, 1, 0}, {1, 2, 1}, {2, 0, 0xffff, 1}};
    // The sidedefs point crosswise, so confusing a sidedef number with a sector number would
    // change the text: linedef 0 has right sidedef 0, which names sector 1 and so gives 64,16, 1.
    // The last linedef has only a left side and gets zeros.
    triangle.sidedef_sectors = {1, 0};
    triangle.sectors = {{-8, 120}, {16, 64}};

    std::vector<TestLump> lumps = {{"PLAYPAL", Bytes(768, 0)}};
    for (TestLump& lump : map_lumps("MAP01", room, maps::Format::doom)) lumps.push_back(std::move(lump));
    for (TestLump& lump : map_lumps("MAP02", triangle, maps::Format::hexen)) lumps.push_back(std::move(lump));
    return lumps;
}

const char kRoom[] = "0,0,\n64,0,\n64,64,\n0,64,\n2147483647,0,\n"
                     "0,1, 72,0, 0\n1,2, 72,0, 0\n2,3, 72,0, 0\n3,0, 72,0, 0\n2147483647,0, 0,0, 0\n";
const char kTriangle[] = "-16,-16,\n16,-16,\n0,16,\n2147483647,0,\n"
                         "0,1, 64,16, 1\n1,2, 120,-8, 0\n2,0, 0,0, 0\n2147483647,0, 0,0, 0\n";

// Directory indices in two_maps(): PLAYPAL, then MAP01 and its ten lumps.
constexpr std::size_t kMap01Linedefs = 3;
// PLAYPAL is 0, the MAP01 marker 1 and its ten lumps 2 to 11, so the second marker is 12.
constexpr std::size_t kMap02 = 12;
// After the marker come THINGS, LINEDEFS, SIDEDEFS and VERTEXES, which makes this 16.
constexpr std::size_t kMap02Vertexes = kMap02 + 4;

// GoogleTest makes a new fixture for each test, so both folders start empty. The WAD lies apart
// from the output, so it never shows up in a listing of out.
class Import : public ::testing::Test {
protected:
    std::string write_wad(const Bytes& bytes) const
    {
        const std::string path = folder.file("test.wad");
        write_file(path, bytes);
        return path;
    }
    TempFolder folder;
    TempFolder out;
};

TEST_F(Import, TwoMapsOneInTheHexenLayout)
{
    const std::string wad = write_wad(wad_bytes(two_maps()));
    const RunResult result = run_import({wad, "-o", out.path()});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder_names(out.path()), (std::vector<std::string>{"MAP01.lin", "MAP02.lin"}));
    EXPECT_EQ(read_file(out.file("MAP01.lin")), kRoom);
    EXPECT_EQ(read_file(out.file("MAP02.lin")), kTriangle);
}

TEST_F(Import, ListsTheCountsTheLineListsGet)
{
    // MAP02 must count 3 vertices, not the 4 of its lump. The signature is IWAD here, so that kind
    // is read too.
    const std::string wad = write_wad(wad_bytes(two_maps(), "IWAD"));
    const RunResult result = run_import({"--list", wad});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "MAP01: 4 vertices, 4 linedefs (Doom)\nMAP02: 3 vertices, 3 linedefs (Hexen)\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(Import, OneMapNamedInAnyCaseToStandardOutput)
{
    const std::string wad = write_wad(wad_bytes(two_maps()));
    const RunResult result = run_import({wad, "map02", "-"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, kTriangle);
    EXPECT_EQ(result.err, "");
}

TEST_F(Import, AMapNotInTheWadFailsAndTheOthersAreWritten)
{
    const std::string wad = write_wad(wad_bytes(two_maps()));
    // Naming maps limits the run to them, so MAP02 is not written; the missing MAP03 sets the exit
    // code but does not stop MAP01.
    const RunResult result = run_import({wad, "MAP03", "MAP01", "-o", out.path()});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, wad + ": MAP03: no such map\n");
    EXPECT_EQ(folder_names(out.path()), std::vector<std::string>{"MAP01.lin"});
}

TEST_F(Import, OfTwoMapsWithOneNameTheLaterCounts)
{
    std::vector<TestLump> lumps = two_maps();
    // Only the case differs, yet the names count as one. The file takes the later map's spelling,
    // and the message about the earlier one leaves the exit code at 0.
    lumps[kMap02].name = "map01";
    const std::string wad = write_wad(wad_bytes(lumps));
    const RunResult result = run_import({wad, "-o", out.path()});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, wad + ": MAP01: ignored: a later map has the same name\n");
    EXPECT_EQ(folder_names(out.path()), std::vector<std::string>{"map01.lin"});
    EXPECT_EQ(read_file(out.file("map01.lin")), kTriangle);
}

TEST_F(Import, AFailedMapLeavesItsOldFileAlone)
{
    std::vector<TestLump> lumps = two_maps();
    lumps.erase(lumps.begin() + kMap01Linedefs);
    const std::string wad = write_wad(wad_bytes(lumps));
    write_file(out.file("MAP01.lin"), {'k', 'e', 'e', 'p', '\n'});
    const RunResult result = run_import({wad, "-o", out.path()});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(read_file(out.file("MAP01.lin")), "keep\n");
    EXPECT_EQ(read_file(out.file("MAP02.lin")), kTriangle);
}

TEST_F(Import, NamesThatCannotBeFilesAreRefusedAndPrintedEscaped)
{
    std::vector<TestLump> lumps = two_maps();
    // The seven bytes are two dots, a slash, the escape character and [2J. The message must show
    // the escape character as the four characters \x1b.
    lumps[kMap02].name = std::string("../\x1b[2J", 7);
    const std::string wad = write_wad(wad_bytes(lumps));
    const RunResult result = run_import({wad, "-o", out.path()});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err,
              wad + ": ../\\x1b[2J: the name cannot be a file name; write the map to standard output with -\n");
    EXPECT_EQ(folder_names(out.path()), std::vector<std::string>{"MAP01.lin"});
}

// Each row: the damage, what the tool says, its exit code and the files it
// writes. {wad} stands for the WAD's path, {size} for its size in bytes.
struct Damage {
    const char* what;
    // Either function may be null, and the test then skips that step. Changes made here reach the
    // directory, since wad_bytes computes it afterwards; changes to the finished bytes do not
    // adjust any offset or size.
    std::function<void(std::vector<TestLump>&)> lumps;  // before the WAD is formed
    std::function<void(Bytes&)> bytes;                  // after
    const char* message;
    int code;
    // Must be in sorted order of name, as folder_names returns them.
    std::vector<std::pair<std::string, std::string>> written;  // name, contents
};

// Overwrites the offset and size in one 16-byte directory entry and leaves its name. The header
// must still be whole, because the directory is found through it.
void set_entry(Bytes& wad, std::size_t index, std::int64_t offset, std::int64_t size)
{
    const std::size_t at = directory_offset(wad) + 16 * index;
    set32(wad, at, offset);
    set32(wad, at + 4, size);
}

using Files = std::vector<std::pair<std::string, std::string>>;
// These copy kRoom and kTriangle and must stand before kDamages, which copies them in turn while
// it is initialised.
const Files kNone, kOnly1 = {{"MAP01.lin", kRoom}}, kOnly2 = {{"MAP02.lin", kTriangle}};

// Damage to the header stops the whole WAD, while a bad lump costs only its own map and the other
// is still written. two_maps() makes 24 entries, so a count of 25 runs past the end. The
// 0x7fffffff rows put offset plus size beyond a signed 32-bit number. In the last row byte 3 * 14
// + 2 = 44 is the low byte of linedef 3's end vertex, changed from 0 to 9; a skipped linedef is
// only a warning, so the code is 0 and three segments remain.
const Damage kDamages[] = {
    {"no signature", nullptr, [](Bytes& w) { std::copy_n("JUNK", 4, w.begin()); },
     "{wad}: not a WAD file (no IWAD or PWAD signature)", 1, kNone},
    {"shorter than a header", nullptr, [](Bytes& w) { w.resize(11); },
     "{wad}: not a WAD file (shorter than its 12-byte header)", 1, kNone},
    {"empty file", nullptr, [](Bytes& w) { w.clear(); }, "{wad}: not a WAD file (shorter than its 12-byte header)",
     1, kNone},
    {"directory runs past the file", nullptr, [](Bytes& w) { set32(w, 4, 25); },
     "{wad}: directory: 25 entries at offset {dir} do not fit in the file ({size} bytes)", 1, kNone},
    {"directory past the end", nullptr, [](Bytes& w) { set32(w, 8, 0x7fffffff); },
     "{wad}: directory: 24 entries at offset 2147483647 do not fit in the file ({size} bytes)", 1, kNone},
    {"negative lump count", nullptr, [](Bytes& w) { set32(w, 4, -1); },
     "{wad}: directory: -1 entries at offset {dir} do not fit in the file ({size} bytes)", 1, kNone},
    {"lump past the end", nullptr, [](Bytes& w) { set_entry(w, kMap01Linedefs, 0x7fffffff, 56); },
     "{wad}: MAP01: LINEDEFS: lies outside the file (offset 2147483647, size 56, file {size} bytes)", 1, kOnly2},
    {"lump longer than the file", nullptr, [](Bytes& w) { set_entry(w, kMap01Linedefs, 12, 0x7fffffff); },
     "{wad}: MAP01: LINEDEFS: lies outside the file (offset 12, size 2147483647, file {size} bytes)", 1, kOnly2},
    {"lump at a negative offset", nullptr, [](Bytes& w) { set_entry(w, kMap02Vertexes, -4, 16); },
     "{wad}: MAP02: VERTEXES: lies outside the file (offset -4, size 16, file {size} bytes)", 1, kOnly1},
    {"no LINEDEFS", [](std::vector<TestLump>& l) { l.erase(l.begin() + kMap01Linedefs); }, nullptr,
     "{wad}: MAP01: LINEDEFS: missing from the map", 1, kOnly2},
    {"no VERTEXES", [](std::vector<TestLump>& l) { l.erase(l.begin() + kMap02Vertexes); }, nullptr,
     "{wad}: MAP02: VERTEXES: missing from the map", 1, kOnly1},
    {"UDMF map",
     [](std::vector<TestLump>& l) {
         // Removes the ten lumps of MAP01 but keeps its marker at 1, so the insert lands right
         // behind it. kMap02 is a valid index only until this erase.
         l.erase(l.begin() + 2, l.begin() + kMap02);
         l.insert(l.begin() + 2, {{"TEXTMAP", {'{', '}'}}, {"ENDMAP", {}}});
     },
     nullptr, "{wad}: MAP01: TEXTMAP: UDMF maps are not supported", 1, kOnly2},
    {"LINEDEFS cut in a record", [](std::vector<TestLump>& l) { l[kMap01Linedefs].data.pop_back(); }, nullptr,
     "{wad}: MAP01: LINEDEFS: 55 bytes is not a whole number of 14-byte Doom linedefs", 1, kOnly2},
    {"no map", [](std::vector<TestLump>& l) { l.resize(1); }, nullptr, "{wad}: holds no map", 1, kNone},
    {"linedef naming a missing vertex",
     [](std::vector<TestLump>& l) { l[kMap01Linedefs].data[3 * 14 + 2] = 9; }, nullptr,
     "{wad}: MAP01: LINEDEFS: linedef 3 names vertex 9, which does not exist (VERTEXES holds 4); skipped", 0,
     {{"MAP01.lin", "0,0,\n64,0,\n64,64,\n0,64,\n2147483647,0,\n0,1, 72,0, 0\n1,2, 72,0, 0\n2,3, 72,0, 0\n"
                    "2147483647,0, 0,0, 0\n"},
      {"MAP02.lin", kTriangle}}},
};

std::string expand(std::string text, const std::string& wad, const Bytes& bytes, std::size_t directory)
{
    const std::pair<std::string, std::string> fields[] = {
        {"{wad}", wad}, {"{size}", std::to_string(bytes.size())}, {"{dir}", std::to_string(directory)}};
    for (const auto& [key, value] : fields) {
        // The value must not contain its own key, or the search would find it again without end.
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
}

TEST_F(Import, DamagedWads)
{
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        std::vector<TestLump> lumps = two_maps();
        if (damage.lumps) damage.lumps(lumps);
        Bytes bytes = wad_bytes(lumps);
        // Read before the damage, which may overwrite these header bytes or cut the WAD below the
        // 12 bytes needed to read them.
        const std::size_t directory = directory_offset(bytes);
        if (damage.bytes) damage.bytes(bytes);
        const std::string wad = write_wad(bytes);
        // A folder for each row keeps files of earlier rows out of the comparison.
        TempFolder target;
        const RunResult result = run_import({wad, "-o", target.path()});
        // The bytes are the damaged ones, so {size} becomes the size of the file the tool was
        // given.
        EXPECT_EQ(result.err, expand(damage.message, wad, bytes, directory) + "\n");
        EXPECT_EQ(result.code, damage.code);
        Files written;
        for (const std::string& name : folder_names(target.path()))
            written.emplace_back(name, read_file(target.file(name)));
        EXPECT_EQ(written, damage.written);
    }
}

}  // namespace
