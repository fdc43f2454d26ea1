/*
 * Builds WAD files in memory for the tests and runs the import tool on them in this process.
 * MapRecords::lumps turns plain numbers into binary records, map_lumps sets them behind a marker
 * in directory order, and wad_bytes packs lumps into header, data and directory. Numbers go out
 * lowest byte first through put16 and put32, and set32 changes one in finished bytes. run_import
 * passes arguments through the tool's own parser and captures both output streams, while
 * TempFolder and the file helpers supply the disk side.
 */
#include "tests/import/wad_builder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/orvantis-import/options.h"
#include "tools/orvantis-import/run.h"

namespace orvantis::test {

// Keeps the low 16 bits in two's complement: -4 gives the bytes fc ff, and 0xffff gives ff ff.
void put16(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(Bytes& out, std::int64_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}

// The four bytes starting at the given position must already exist; the length does not change.
void set32(Bytes& bytes, std::size_t at, std::int64_t value)
{
    Bytes field;
    put32(field, value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes wad_bytes(const std::vector<TestLump>& lumps, const char* kind)
{
    Bytes out(kind, kind + 4);
    std::size_t data_size = 0;
    // The header comes first and holds the directory's offset, so the data has to be summed
    // beforehand.
    for (const TestLump& lump : lumps) data_size += lump.data.size();
    put32(out, static_cast<std::int64_t>(lumps.size()));
    put32(out, static_cast<std::int64_t>(12 + data_size));
    Bytes directory;
    for (const TestLump& lump : lumps) {
        // Taken before the lump's data is appended, so it is where that data starts: 12 for the
        // first lump.
        put32(directory, static_cast<std::int64_t>(out.size()));
        put32(directory, static_cast<std::int64_t>(lump.data.size()));
        // Short names are padded with zeros and longer ones cut at 8 bytes; a full name such as
        // LINEDEFS has no terminator.
        char name[8] = {};
        std::memcpy(name, lump.name.data(), std::min<std::size_t>(8, lump.name.size()));
        directory.insert(directory.end(), name, name + 8);
        out.insert(out.end(), lump.data.begin(), lump.data.end());
    }
    out.insert(out.end(), directory.begin(), directory.end());
    return out;
}

std::size_t directory_offset(const Bytes& wad)
{
    return static_cast<std::size_t>(wad[8] | wad[9] << 8 | wad[10] << 16 | wad[11] << 24);
}

maps::MapLumps MapRecords::lumps(maps::Format format) const
{
    maps::MapLumps out;
    out.format = format;
    for (const Vertex& v : vertices) {
        put16(out.vertexes, v.x);
        put16(out.vertexes, v.y);
    }
    for (const Linedef& l : linedefs) {
        put16(out.linedefs, l.start);
        put16(out.linedefs, l.end);
        put16(out.linedefs, 1);  // flags
        // Six bytes here against four in Doom make the record 16 bytes instead of 14 and move the
        // right sidedef from byte 10 to byte 12.
        if (format == maps::Format::hexen) {
            out.linedefs.insert(out.linedefs.end(), {80, 1, 2, 3, 4, 5});  // special and its arguments
        } else {
            put16(out.linedefs, 11);  // special
            put16(out.linedefs, 7);   // tag
        }
        put16(out.linedefs, l.right);
        put16(out.linedefs, l.left);
    }
    for (int sector : sidedef_sectors) {
        put16(out.sidedefs, 3);
        put16(out.sidedefs, -4);
        // Three names of 8 bytes, padded with zeros; with the 4 bytes before and the sector's 2
        // after, a sidedef is 30 bytes.
        const char textures[] = "STARTAN3BROWN1\0\0-\0\0\0\0\0\0\0";
        out.sidedefs.insert(out.sidedefs.end(), textures, textures + 24);
        put16(out.sidedefs, sector);
    }
    for (const Sector& s : sectors) {
        put16(out.sectors, s.floor);
        put16(out.sectors, s.ceiling);
        const char flats[] = "FLOOR4_8CEIL3_5\0";
        out.sectors.insert(out.sectors.end(), flats, flats + 16);
        put16(out.sectors, 160);  // light
        put16(out.sectors, 0);    // special
        put16(out.sectors, 0);    // tag
    }
    return out;
}

std::vector<TestLump> map_lumps(const std::string& marker, const MapRecords& map, maps::Format format)
{
    const maps::MapLumps lumps = map.lumps(format);
    Bytes things;
    put16(things, 32);
    put16(things, 32);
    put16(things, 90);
    put16(things, 1);
    put16(things, 7);
    std::vector<TestLump> out = {
        {marker, {}},
        {"THINGS", things},
        {"LINEDEFS", lumps.linedefs},
        {"SIDEDEFS", lumps.sidedefs},
        {"VERTEXES", lumps.vertexes},
        {"SEGS", {}},
        {"SSECTORS", {}},
        {"NODES", {}},
        {"SECTORS", lumps.sectors},
        {"REJECT", {0}},
        {"BLOCKMAP", {}},
    };
    // BEHAVIOR goes last, so the other lumps keep the same distance from the marker in both
    // layouts.
    if (format == maps::Format::hexen) out.push_back({"BEHAVIOR", {'A', 'C', 'S', 0}});
    return out;
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvantis-import-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<absent>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// A memory stream, its text read once it is closed.
class Capture {
public:
    Capture() : stream_(::open_memstream(&buffer_, &size_)) {}
    ~Capture()
    {
        if (stream_ != nullptr) std::fclose(stream_);
        ::free(buffer_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::FILE* stream() const { return stream_; }
    std::string text()
    {
        // Closing brings buffer_ and size_ up to date, so text() may be called once only, after
        // the last write. The null set next tells the destructor not to close the stream again.
        std::fclose(stream_);
        stream_ = nullptr;
        return std::string(buffer_, size_);
    }

private:
    // Declared before stream_, so that both are initialised before open_memstream receives their
    // addresses.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

}  // namespace

RunResult run_import(const std::vector<std::string>& arguments)
{
    std::vector<std::string> storage = {"orvantis-import"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    Capture out, err;
    importer::Options options;
    int code = importer::parse_arguments(static_cast<int>(storage.size()), argv.data(), options, out.stream(),
                                         err.stream());
    // A negative code from the parser means go on and run; any other is already the exit code.
    if (code < 0) code = importer::run(options, out.stream(), err.stream());
    return {code, out.text(), err.text()};
}

}  // namespace orvantis::test
