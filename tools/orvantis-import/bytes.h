// Little-endian fields of WAD records.
#ifndef ORVANTIS_TOOLS_IMPORT_BYTES_H
#define ORVANTIS_TOOLS_IMPORT_BYTES_H

#include <cstdint>

namespace orvantis::bytes {

// Assembles integers byte by byte, lowest first, so the result depends on neither the host's byte
// order nor the pointer's alignment; the caller must guarantee the two or four bytes read.
inline std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::int16_t s16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(u16(p));
}

// The bytes are widened to unsigned before shifting, since a high byte shifted by 24 would reach
// an int's sign bit.
inline std::int32_t s32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace orvantis::bytes

#endif
