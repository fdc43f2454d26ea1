// Small WADs made from bytes in the tests: lumps, the records of a map,
// and what the tool writes when it runs on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/orvantis-import/map.h"

namespace orvantis::test {

using Bytes = std::vector<std::uint8_t>;

struct TestLump {
    std::string name;
    Bytes data;
};

// A WAD of the lumps in order: header, the lumps' data, the directory.
Bytes wad_bytes(const std::vector<TestLump>& lumps, const char* kind = "PWAD");

// The directory's byte offset in a WAD made by wad_bytes.
std::size_t directory_offset(const Bytes& wad);

void put16(Bytes& out, int value);
void put32(Bytes& out, std::int64_t value);
void set32(Bytes& bytes, std::size_t at, std::int64_t value);

struct Vertex {
    int x, y;
};
struct Linedef {
    int start, end;
    int right = 0xffff, left = 0xffff;
};
struct Sector {
    int floor, ceiling;
};

// The records of one map, written in either binary layout.
struct MapRecords {
    std::vector<Vertex> vertices;
    std::vector<Linedef> linedefs;
    std::vector<int> sidedef_sectors;  // one sidedef each
    std::vector<Sector> sectors;

    maps::MapLumps lumps(maps::Format format) const;
};

// MARKER THINGS LINEDEFS SIDEDEFS VERTEXES SEGS SSECTORS NODES SECTORS
// REJECT BLOCKMAP, and BEHAVIOR after them for Hexen.
std::vector<TestLump> map_lumps(const std::string& marker, const MapRecords& map, maps::Format format);

// A folder of its own, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const Bytes& bytes);
// The file's contents; "<absent>" when it cannot be opened.
std::string read_file(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& path);

// run() with its standard output and errors as strings.
struct RunResult {
    int code;
    std::string out;
    std::string err;
};
RunResult run_import(const std::vector<std::string>& arguments);

}  // namespace orvantis::test
