#include "tools/orvantis-compile/messages.h"

#include <cstdio>

#include "src/main.h"
#include "src/model.h"

namespace {
const char* g_input_name = "";
}

namespace orvantis::compile {

void SetMessageSource(const char* input_name)
{
    g_input_name = input_name;
}

}  // namespace orvantis::compile

// The desktop program shows these in a box; here they go to stderr.
void DisplayMessageBox(const char* text)
{
    if (ReadingLineFile)
        std::fprintf(stderr, "%s:%ld: %s\n", g_input_name, LineFileLine, text);
    else
        std::fprintf(stderr, "%s\n", text);
}
