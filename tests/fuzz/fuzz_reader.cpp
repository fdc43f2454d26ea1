// The reader on arbitrary bytes: one file, or two read one after the
// other into the same pools. Whatever the bytes, the model afterwards is
// either a whole line list or empty with one message shown, and the same
// when no record is read whole in place.
#include "tests/fuzz/fuzz_support.h"

#include <string>

#include "src/main.h"
#include "src/scan.h"
#include "tests/common/model_reset.h"

// The same loads again with every record read field by field: the same
// model to the bit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvantis::fuzz::ResetModel();
    const int whole = orvantis::fuzz::LoadInput(data, size);
    const std::string state = orvantis::test::LoadedModelState(orvantis::fuzz::messages);
    orvantis::fuzz::ResetModel();
    PlainRecords = 0;
    const int fields = orvantis::fuzz::LoadInput(data, size);
    PlainRecords = 1;
    FUZZ_CHECK(whole == fields);
    FUZZ_CHECK(orvantis::test::LoadedModelState(orvantis::fuzz::messages) == state);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
