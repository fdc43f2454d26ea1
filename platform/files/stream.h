// A stdio stream that closes when it goes out of scope. The standard
// streams, which the program did not open, stay open.
#ifndef ORVANTIS_PLATFORM_FILES_STREAM_H
#define ORVANTIS_PLATFORM_FILES_STREAM_H

#include <cstdio>
#include <memory>

namespace orvantis::files {

struct StreamCloser {
    void operator()(std::FILE* stream) const
    {
        if (stream != stdin && stream != stdout && stream != stderr)
            std::fclose(stream);
    }
};

using Stream = std::unique_ptr<std::FILE, StreamCloser>;

}  // namespace orvantis::files

#endif
