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

// A lump name to print: bytes outside printable ASCII written as \xHH
// (a lump name is bytes, not UTF-8 text; file names go through
// cli::Printable).
std::string printable(std::string_view name);

// True when name can be the stem of a file in the output folder: printable
// ASCII, no slash.
bool usable_as_file_name(std::string_view name);

}  // namespace orvantis::names

#endif
