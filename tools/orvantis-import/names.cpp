/*
 * Takes lump names out of their fixed fields, compares them, and makes them fit for printing or
 * for a file name. The functions keep no state and treat a name as plain bytes.
 */
#include "tools/orvantis-import/names.h"

#include <cstdio>

namespace orvantis::names {

namespace {

char upper(char c)
{
    // Only a to z change, whatever the locale.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string lump_name(const std::uint8_t* field)
{
    std::string name;
    // A name of full length has no NUL, so the count of 8 must stop the loop.
    for (int i = 0; i < 8 && field[i] != 0; ++i) name += static_cast<char>(field[i]);
    return name;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

std::string printable(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e) {
            // Room for the backslash, the x, two digits and the NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool usable_as_file_name(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name) {
        if (c <= 0x20 || c > 0x7e || c == '/') return false;
    }
    return true;
}

}  // namespace orvantis::names
