#include "tools/orvantis-import/output.h"

#include <cerrno>
#include <cstring>

namespace orvantis::importer {

std::string save_line_list(const std::string& path, const std::string& text)
{
    // Plain write until the project's safe save routine is on main.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written) return std::strerror(written ? errno : write_error);
    return "";
}

std::string write_stream(std::FILE* stream, const std::string& text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        return errno != 0 ? std::strerror(errno) : "write failed";
    return "";
}

}  // namespace orvantis::importer
