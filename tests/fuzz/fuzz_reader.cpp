// The reader on arbitrary bytes: one file, or two read one after the
// other into the same pools. Whatever the bytes, the model afterwards is
// either a whole line list or empty with one message shown.
#include "tests/fuzz/fuzz_support.h"

#include "src/main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvantis::fuzz::ResetModel();
    orvantis::fuzz::LoadInput(data, size);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
