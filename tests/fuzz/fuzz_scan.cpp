// The reader's scanner against the C library on arbitrary bytes. A
// number the scanner converts is the text that strtod (or strtoll) reads
// in full, with the same value; text it refuses is not a whole number.
// The first byte chooses, bit by bit, a floating-point or an integer
// conversion for each read; the rest is the stream.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/scan.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr long long kIntegerLimit = 1LL << 62;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the C library makes of the text from the read position: how many
// characters it takes as a number and, for strtod, the value.
size_t LibraryDouble(const std::string& text, double* pvalue)
{
    char* end = nullptr;
    *pvalue = std::strtod(text.c_str(), &end);
    return static_cast<size_t>(end - text.c_str());
}

size_t LibraryInteger(const std::string& text, long long* pvalue, bool* pclipped)
{
    char* end = nullptr;
    errno = 0;
    *pvalue = std::strtoll(text.c_str(), &end, 10);
    *pclipped = errno == ERANGE;
    return static_cast<size_t>(end - text.c_str());
}

// One conversion at the stream's position, checked against the library
// on the text that follows.
void CheckConversion(SCANNER_TYPE* pscan, const char* bytes, size_t size, bool integer)
{
    long before = ScanPosition(pscan);
    FUZZ_CHECK(before >= 0);
    // No number holds white space or a NUL: the library needs the text
    // from the position up to the first of those after the leading blanks.
    size_t from = static_cast<size_t>(before), to = from;
    while (to < size && IsSpace(bytes[to]))
        to++;
    while (to < size && !IsSpace(bytes[to]) && bytes[to] != '\0')
        to++;
    std::string rest(bytes + from, to - from);
    double dvalue = 0.0;
    long long ivalue = 0;
    int got = integer ? ScanInteger(pscan, &ivalue) : ScanDouble(pscan, &dvalue);
    long after = ScanPosition(pscan);
    FUZZ_CHECK(after >= before && static_cast<size_t>(after) <= size);
    size_t taken = static_cast<size_t>(after - before);
    FUZZ_CHECK(!pscan->readerror);

    if (got == SCAN_INPUT_END) {
        // Only white space was left, all of it consumed.
        FUZZ_CHECK(static_cast<size_t>(after) == size);
        for (size_t i = 0; i < taken; i++)
            FUZZ_CHECK(IsSpace(bytes[before + static_cast<long>(i)]));
        return;
    }
    if (integer) {
        long long value;
        bool clipped;
        size_t library = LibraryInteger(rest, &value, &clipped);
        if (got == SCAN_CONVERTED) {
            FUZZ_CHECK(library == taken);
            if (!clipped && std::llabs(value) < kIntegerLimit - 9)
                FUZZ_CHECK(ivalue == value);
            else  // saturated, still far outside 32 bits and of the same sign
                FUZZ_CHECK(std::llabs(ivalue) >= kIntegerLimit - 9 && (ivalue < 0) == (value < 0));
        } else {
            FUZZ_CHECK(got == SCAN_NO_MATCH);
            FUZZ_CHECK(library == 0);
        }
        return;
    }
    double value;
    size_t library = LibraryDouble(rest, &value);
    if (got == SCAN_CONVERTED) {
        FUZZ_CHECK(library == taken);
        FUZZ_CHECK(SameDouble(dvalue, value));
    } else {
        // The longest beginning of a number was consumed and is no whole
        // number: the library reads less of it.
        FUZZ_CHECK(got == SCAN_NO_MATCH);
        FUZZ_CHECK(library == 0 || library < taken);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned choice = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;
    static char empty[1];
    std::FILE* infile = fmemopen(length > 0 ? const_cast<char*>(bytes) : empty, length, "r");
    FUZZ_CHECK(infile != nullptr);
    SCANNER_TYPE scan;
    StartScanner(&scan, infile);
    // An input of odd length is read in chunks of a few characters, so
    // that numbers and white space straddle the chunks' seams.
    if (length % 2 == 1)
        scan.chunksize = 1 + length / 2 % 7;
    for (int i = 0;; i++) {
        long before = ScanPosition(&scan);
        if (static_cast<size_t>(before) >= length)
            break;
        CheckConversion(&scan, bytes, length, (choice >> (i % 8)) & 1);
        // Past a character that nothing takes, as the reader never does.
        if (ScanPosition(&scan) == before &&
            ScanLiteral(&scan, static_cast<unsigned char>(bytes[before])) != SCAN_CONVERTED)
            break;
    }
    std::fclose(infile);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
