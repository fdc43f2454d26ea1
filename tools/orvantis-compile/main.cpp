// orvantis-compile: loads a line list, compiles it plainly and saves the
// BSP tree, with no display. The same reader, compiler and writer as the
// desktop program; every message it would show goes to stderr.
#include <csignal>

#include "tools/orvantis-compile/options.h"
#include "tools/orvantis-compile/run.h"

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed pipe is a failed write to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    orvantis::compile::Options options;
    const int code = orvantis::compile::ParseOptions(argc, argv, options);
    if (code >= 0)
        return code;
    return orvantis::compile::Run(options);
}
