// Lump names: as stored, compared, and printed.
#ifndef ORVANTIS_TOOLS_IMPORT_NAMES_H
#define ORVANTIS_TOOLS_IMPORT_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

namespace orvantis::names {

// The 8-byte name field of a directory entry, up to its first NUL.
std::string lump_name(const std::uint8_t* field);

// ASCII letters compared without case, as Doom engines do.
bool same_name(std::string_view a, std::string_view b);

// name with control characters, backslashes and (for lump names, which are
// not text) bytes above 0x7e written as \xHH or \\, safe to print.
std::string printable(std::string_view name, bool keep_high_bytes = false);

// True when name can be the stem of a file in the output folder: printable
// ASCII, no slash.
bool usable_as_file_name(std::string_view name);

}  // namespace orvantis::names

#endif
