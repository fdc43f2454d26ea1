// A WAD file's directory and its lumps, read with every offset and size
// checked against the file.
#ifndef ORVANTIS_TOOLS_IMPORT_WAD_H
#define ORVANTIS_TOOLS_IMPORT_WAD_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvantis::wad {

// The file cannot be read at all; what() is the operating system's reason.
struct SystemError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes are not a sound WAD; what() says what is wrong and where.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Lump {
    std::string name;  // up to 8 bytes, cut at the first NUL
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

class Wad {
public:
    // Opens path and reads its header and directory. Throws SystemError when
    // the file cannot be opened or read, FormatError when it is no WAD or its
    // directory lies outside it.
    explicit Wad(const std::string& path);
    Wad(const Wad&) = delete;
    Wad& operator=(const Wad&) = delete;

    const std::vector<Lump>& lumps() const { return lumps_; }

    // The lump's bytes. Throws FormatError (naming the lump) when it lies
    // outside the file, SystemError when the read fails.
    std::vector<std::uint8_t> read(const Lump& lump) const;

private:
    void read_at(std::int64_t offset, std::uint8_t* data, std::size_t size) const;

    struct Descriptor {
        int fd = -1;
        ~Descriptor();
    };

    Descriptor file_;
    std::int64_t file_size_ = 0;
    std::vector<Lump> lumps_;
};

}  // namespace orvantis::wad

#endif
