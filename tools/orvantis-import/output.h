// Where a map's line list goes: a file, or standard output.
#ifndef ORVANTIS_TOOLS_IMPORT_OUTPUT_H
#define ORVANTIS_TOOLS_IMPORT_OUTPUT_H

#include <cstdio>
#include <string>

namespace orvantis::importer {

// Writes text as the file at path; returns "" or the operating system's
// reason for the failure. Every file the tool writes goes through here.
std::string save_line_list(const std::string& path, const std::string& text);

// Writes text to stream and flushes it; returns "" or the reason.
std::string write_stream(std::FILE* stream, const std::string& text);

}  // namespace orvantis::importer

#endif
