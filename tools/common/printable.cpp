/*
 * Copies a string byte by byte, swapping each control character for a visible escape and letting
 * other bytes through.
 */
#include "tools/common/printable.h"

#include <cstdio>

namespace orvantis::cli {

namespace {

void AppendEscaped(std::string& out, unsigned char c)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    out += text;
}

}  // namespace

std::string Printable(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Past the last byte this is 0, which fails the range test below, so a trailing 0xc2 is
        // copied unchanged.
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (c < 0x20 || c == 0x7f) {
            AppendEscaped(out, c);
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // U+0080 to U+009F: terminals take them as control sequences.
            AppendEscaped(out, c);
            AppendEscaped(out, next);
            // Skips the second byte, already written; otherwise the next pass would copy it raw.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace orvantis::cli
