/*
 * Opens a WAD, reads its header and directory once, and later hands out the bytes of single lumps.
 * The constructor checks that the directory fits in the file but leaves the lumps' own offsets and
 * sizes alone; read() checks those when a lump is asked for, so a bad entry does no harm until it
 * is used. Both fetch bytes through read_at, which passes pread an explicit offset and so depends
 * on no file position.
 */
#include "tools/orvantis-import/wad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/orvantis-import/bytes.h"
#include "tools/orvantis-import/names.h"

namespace orvantis::wad {

namespace {

constexpr std::int64_t kHeaderSize = 12;
constexpr std::int64_t kEntrySize = 16;

}  // namespace

Wad::Wad(const std::string& path)
{
    // Non-blocking, so that a FIFO given by mistake is refused, not waited on.
    file_.fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file_.fd < 0) throw SystemError(std::strerror(errno));
    struct stat st;
    if (::fstat(file_.fd, &st) != 0) throw SystemError(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw SystemError(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) throw SystemError("not a regular file");
    file_size_ = st.st_size;

    std::uint8_t header[kHeaderSize];
    if (file_size_ < kHeaderSize) throw FormatError("not a WAD file (shorter than its 12-byte header)");
    read_at(0, header, sizeof header);
    if (std::memcmp(header, "IWAD", 4) != 0 && std::memcmp(header, "PWAD", 4) != 0)
        throw FormatError("not a WAD file (no IWAD or PWAD signature)");
    const std::int64_t count = bytes::s32(header + 4);
    const std::int64_t directory = bytes::s32(header + 8);
    // The product is taken in 64 bits, so a 32-bit count cannot overflow it. Two entries at offset
    // 12 need 12 + 2 * 16 = 44 bytes; a 43-byte file is refused.
    if (count < 0 || directory < 0 || directory + count * kEntrySize > file_size_) {
        throw FormatError("directory: " + std::to_string(count) + " entries at offset " + std::to_string(directory) +
                          " do not fit in the file (" + std::to_string(file_size_) + " bytes)");
    }

    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count * kEntrySize));
    read_at(directory, entries.data(), entries.size());
    lumps_.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); i += kEntrySize) {
        const std::uint8_t* entry = entries.data() + i;
        Lump lump;
        lump.offset = bytes::s32(entry);
        lump.size = bytes::s32(entry + 4);
        lump.name = names::lump_name(entry + 8);
        lumps_.push_back(std::move(lump));
    }
}

Wad::Descriptor::~Descriptor()
{
    // Runs even when the Wad constructor throws, since file_ is complete by then. A failed open
    // leaves a negative fd, which is not closed.
    if (fd >= 0) ::close(fd);
}

std::vector<std::uint8_t> Wad::read(const Lump& lump) const
{
    // The size is compared with the room left after the offset: in a 100-byte file, offset 90
    // passes with size 10 and fails with 11.
    if (lump.offset < 0 || lump.size < 0 || lump.offset > file_size_ || lump.size > file_size_ - lump.offset) {
        throw FormatError(names::printable(lump.name) + ": lies outside the file (offset " +
                          std::to_string(lump.offset) + ", size " + std::to_string(lump.size) + ", file " +
                          std::to_string(file_size_) + " bytes)");
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(lump.size));
    read_at(lump.offset, data.data(), data.size());
    return data;
}

void Wad::read_at(std::int64_t offset, std::uint8_t* data, std::size_t size) const
{
    // pread may deliver less than asked, so pointer, size and offset move on by what came. A size
    // of 0 makes no call.
    while (size > 0) {
        const ssize_t got = ::pread(file_.fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw SystemError(std::strerror(errno));
        if (got == 0) throw SystemError("the file became shorter while it was read");
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
}

}  // namespace orvantis::wad
