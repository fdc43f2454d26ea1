// Stdio streams: one that closes when it goes out of scope, and one that
// reads bytes held in memory.
#ifndef ORVANTIS_PLATFORM_FILES_STREAM_H
#define ORVANTIS_PLATFORM_FILES_STREAM_H

#include <cstdio>
#include <memory>
#include <string>

namespace orvantis::files {

// The standard streams, which the program did not open, stay open.
struct StreamCloser {
    void operator()(std::FILE* stream) const
    {
        if (stream != stdin && stream != stdout && stream != stderr)
            std::fclose(stream);
    }
};

using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// A binary stream that reads bytes, which must outlive it; for a reader
// that goes through a file more than once, whatever the file is. Null
// when none can be made (errno says why).
Stream StreamOf(std::string& bytes);

}  // namespace orvantis::files

#endif
