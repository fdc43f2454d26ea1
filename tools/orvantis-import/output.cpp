/*
 * Writes a finished text to a file or a stream and turns the outcome into a string, empty for
 * success, so callers test one value.
 */
#include "tools/orvantis-import/output.h"

#include <cerrno>
#include <cstring>

#include "platform/save.h"

namespace orvantis::importer {

std::string save_line_list(const std::string& path, const std::string& text)
{
    // Binary: line lists have LF line ends on every platform.
    char reason[256] = "";
    if (SaveFileSafely(path.c_str(), text.data(), text.size(), SAVE_BINARY, reason, sizeof reason) == SAVE_DONE)
        return "";
    return reason[0] != '\0' ? reason : "the file could not be written";
}

std::string write_stream(std::FILE* stream, const std::string& text)
{
    // Cleared first, so that a failure which sets no errno is reported as "write failed" and not
    // with the text of an older error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        return errno != 0 ? std::strerror(errno) : "write failed";
    return "";
}

}  // namespace orvantis::importer
