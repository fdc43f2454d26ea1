// The reader's formatted input: what one conversion reads, what it
// leaves unread, and the value it gives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/scan.h"

namespace {

// Each test writes text to a temporary file, starts a scanner on it and compares what the
// conversions report with what was expected. ScanOne does this for a single conversion and returns
// its outcome, value, line and unread text as a Scan. Two tests instead keep one scanner open over
// a long text, so each conversion starts where the one before it stopped. The last one repeats
// such a run with different chunk sizes and requires the same steps from each.
struct Scan {
    int outcome;
    // ScanOne hands only one of the two values to a conversion, chosen by its integer flag; the
    // other keeps its 0.
    double dvalue = 0;
    long long ivalue = 0;
    std::string rest; // what the conversion left unread
    long line = 0;
};

Scan ScanOne(const std::string& text, bool integer)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    // C requires a repositioning call between writing a stream and reading it, and the scanner
    // must begin at the first character.
    std::rewind(f);
    SCANNER_TYPE scan;
    StartScanner(&scan, f);
    Scan result;
    result.outcome = integer ? ScanInteger(&scan, &result.ivalue) : ScanDouble(&scan, &result.dvalue);
    result.line = scan.line;
    // The position serves as an index into text: after "  -19.75," it is 8, which leaves ",". A
    // position equal to the length gives an empty rest, while one beyond it would make substr
    // throw.
    result.rest = text.substr(static_cast<size_t>(ScanPosition(&scan)));
    std::fclose(f);
    return result;
}

struct DoubleCase {
    const char* text;
    int outcome;
    // Compared only in rows that convert; the 0 in the other rows is a filler.
    double value;
    const char* rest;
};

TEST(ScanDouble, ReadsTheLongestPrefixOfANumber)
{
    const DoubleCase cases[] = {
        {"  -19.75,", SCAN_CONVERTED, -19.75, ","},
        {"\n\t99.5 ,", SCAN_CONVERTED, 99.5, " ,"},
        {"+.5x", SCAN_CONVERTED, 0.5, "x"},
        {"7.", SCAN_CONVERTED, 7.0, ""},
        {"1e3,", SCAN_CONVERTED, 1000.0, ","},
        {"2.5E-1", SCAN_CONVERTED, 0.25, ""},
        {"0x1.8p1,", SCAN_CONVERTED, 3.0, ","},
        {"0X10", SCAN_CONVERTED, 16.0, ""},
        {"-0", SCAN_CONVERTED, -0.0, ""},
        {"007", SCAN_CONVERTED, 7.0, ""},
        {"0.000000000000000000000000000000000000001e39", SCAN_CONVERTED, 1.0, ""},
        {"2147483647,0", SCAN_CONVERTED, 2147483647.0, ",0"},
        {"1.2.3", SCAN_CONVERTED, 1.2, ".3"},
        {"10x,", SCAN_CONVERTED, 10.0, "x,"},
        {"-000.000,", SCAN_CONVERTED, -0.0, ","},
        {"0.0000000000000000000001,", SCAN_CONVERTED, 1e-22, ","},
        {"123456789012345.5,", SCAN_CONVERTED, 123456789012345.5, ","},
        // Beginnings of a number stay consumed and convert nothing.
        {"1e,", SCAN_NO_MATCH, 0, ","},
        {"1e+x", SCAN_NO_MATCH, 0, "x"},
        {"-,", SCAN_NO_MATCH, 0, ","},
        {".,", SCAN_NO_MATCH, 0, ","},
        {"0x,", SCAN_NO_MATCH, 0, ","},
        {"0x.p1", SCAN_NO_MATCH, 0, "p1"},
        {"infin,", SCAN_NO_MATCH, 0, ","},
        {"nan(x,", SCAN_NO_MATCH, 0, ","},
        // Text that cannot begin a number is left where it is.
        {"walls", SCAN_NO_MATCH, 0, "walls"},
        {" ,1", SCAN_NO_MATCH, 0, ",1"},
        {"   \n ", SCAN_INPUT_END, 0, ""},
        {"", SCAN_INPUT_END, 0, ""},
    };
    for (const DoubleCase& c : cases) {
        Scan s = ScanOne(c.text, false);
        EXPECT_EQ(s.outcome, c.outcome) << c.text;
        EXPECT_EQ(s.rest, c.rest) << c.text;
        if (c.outcome == SCAN_CONVERTED) {
            EXPECT_EQ(s.dvalue, c.value) << c.text;
            // -0.0 == 0.0 holds, so the comparison above cannot tell them apart; the sign bit
            // does, for "-0" and "-000.000,".
            EXPECT_EQ(std::signbit(s.dvalue), std::signbit(c.value)) << c.text;
        }
    }
}

TEST(ScanDouble, InfinitiesAndNans)
{
    const char* infinite[] = {"inf", "INF,", "-Infinity", "infinity)"};
    for (const char* text : infinite) {
        Scan s = ScanOne(text, false);
        EXPECT_EQ(s.outcome, SCAN_CONVERTED) << text;
        EXPECT_TRUE(std::isinf(s.dvalue)) << text;
    }
    const char* nans[] = {"nan", "NaN(0x1f_a),", "-nan()"};
    for (const char* text : nans) {
        Scan s = ScanOne(text, false);
        EXPECT_EQ(s.outcome, SCAN_CONVERTED) << text;
        // A NaN is unequal even to itself, so it is tested by kind and not against an expected
        // value.
        EXPECT_TRUE(std::isnan(s.dvalue)) << text;
    }
    EXPECT_EQ(ScanOne("info", false).outcome, SCAN_CONVERTED); // "inf", then "o"
    EXPECT_EQ(ScanOne("info", false).rest, "o");
}

TEST(ScanDouble, RoundsLongNumbersCorrectly)
{
    // Halfway between 1 and the next double, then a hair above it: only
    // the digits far past the first 800 decide.
    std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    // An exact tie goes to the neighbour with the even last bit, which is 1.0.
    EXPECT_EQ(ScanOne(halfway, false).dvalue, 1.0);
    // The tie has 53 decimals, so the final 1 stands at decimal 1054. A reader that drops it sees
    // a tie again and gives 1.0.
    std::string above = halfway + std::string(1000, '0') + "1";
    EXPECT_EQ(ScanOne(above, false).dvalue, std::nextafter(1.0, 2.0));
    // The 1 stands at decimal 5001, and the exponent brings it back to exactly 1. Neither part may
    // underflow or overflow alone.
    std::string zeros = "0." + std::string(5000, '0') + "1e5001";
    EXPECT_EQ(ScanOne(zeros, false).dvalue, 1.0);
    std::string many = std::string(3000, '9');
    EXPECT_TRUE(std::isinf(ScanOne(many, false).dvalue));
    // The exponent has twenty digits and does not fit in 64 bits, yet the result must be zero, not
    // whatever a wrapped exponent would give.
    EXPECT_EQ(ScanOne("1e-99999999999999999999", false).dvalue, 0.0);
    EXPECT_EQ(ScanOne("0x1.0000000000000000000000000000000000001p0", false).dvalue, 1.0);
}

TEST(ScanDouble, DecimalsAreWhatStrtodMakesOfThem)
{
    // Numbers of up to 18 digits, the point anywhere, exponents either
    // side of the powers of ten that a double holds exactly; the value
    // must be strtod's to the bit.
    std::string text;
    // 1e22 is the last power of ten that a double holds exactly, so e22 and e23 sit on either side
    // of that limit. 9007199254740993 is 2^53 + 1, halfway between two doubles, and 4.35679e-320
    // is subnormal.
    std::vector<std::string> numbers = {"999999999999999e22", "999999999999999e23", "1e-22", "1e-23",
                                        "123456789012345e-22", "1234567890123456e-22", "9007199254740993",
                                        "0.000000000000000000000000123456789012345", "4.35679e-320"};
    // The fixed seed gives the same numbers in every run, so a failure can be repeated.
    unsigned state = 12345;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return (state >> 8) % n;
    };
    for (int i = 0; i < 20000; i++) {
        std::string number = next(2) ? "-" : "";
        const unsigned digits = 1 + next(18);
        // Ranges from 0 to digits. With three digits, 0 gives ".472", 1 gives "4.72", and 3 is
        // never reached by the loop, so no point is written.
        const unsigned point = next(digits + 1);
        for (unsigned d = 0; d < digits; d++) {
            if (d == point)
                number += '.';
            number += static_cast<char>('0' + next(10));
        }
        if (next(2))
            number += "e" + std::to_string(static_cast<int>(next(61)) - 30);
        numbers.push_back(number);
    }
    for (const std::string& number : numbers)
        text += number + ",";
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    SCANNER_TYPE scan;
    StartScanner(&scan, f);
    for (const std::string& number : numbers) {
        double value = 0;
        // A failure here ends the test, because the scanner would be out of step with the list for
        // every number after it.
        ASSERT_EQ(ScanDouble(&scan, &value), SCAN_CONVERTED) << number;
        const double expected = std::strtod(number.c_str(), nullptr);
        // Comparing bytes also tells -0.0 from 0.0.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << number;
        ASSERT_EQ(ScanLiteral(&scan, ','), SCAN_CONVERTED) << number;
    }
    std::fclose(f);
}

TEST(ScanInteger, KeepsValuesOutside32Bits)
{
    struct {
        const char* text;
        int outcome;
        long long value;
        const char* rest;
    } cases[] = {
        {" 12,", SCAN_CONVERTED, 12, ","},
        {"-7 ", SCAN_CONVERTED, -7, " "},
        {"+3", SCAN_CONVERTED, 3, ""},
        {"2147483648", SCAN_CONVERTED, 2147483648LL, ""},
        {"1.5", SCAN_CONVERTED, 1, ".5"},
        {"0x10", SCAN_CONVERTED, 0, "x10"},
        {"-", SCAN_NO_MATCH, 0, ""},
        {"x", SCAN_NO_MATCH, 0, "x"},
        {"", SCAN_INPUT_END, 0, ""},
    };
    for (const auto& c : cases) {
        Scan s = ScanOne(c.text, true);
        EXPECT_EQ(s.outcome, c.outcome) << c.text;
        EXPECT_EQ(s.rest, c.rest) << c.text;
        if (c.outcome == SCAN_CONVERTED) {
            EXPECT_EQ(s.ivalue, c.value) << c.text;
        }
    }
    // 400 digits exceed even a long long, so only the side of the 32-bit range is checked, not an
    // exact value.
    Scan huge = ScanOne(std::string(400, '9'), true);
    EXPECT_EQ(huge.outcome, SCAN_CONVERTED);
    EXPECT_GT(huge.ivalue, 2147483647LL);
    Scan negative = ScanOne("-" + std::string(400, '9'), true);
    EXPECT_LT(negative.ivalue, -2147483648LL);
}

TEST(Scanner, CountsLinesOfWhatItConsumed)
{
    // The newline after 5 stays unread, so it must not be in the count.
    Scan s = ScanOne("\n\r\n 5\nx", true);
    EXPECT_EQ(s.line, 3);
    EXPECT_EQ(s.rest, "\nx");
}

// Every conversion of a text of every kind, with the stream read in
// chunks of a few characters: the same outcomes, values, positions and
// lines as in whole chunks, wherever a chunk's seam falls.
TEST(Scanner, ChunkSeamsChangeNothing)
{
    const std::string text = "  -19.75,\n12, 0x1.8p1,nan(ab)x 1e+x -Infinity,,\r\n"
                             "2147483648 .5e-3 infin 7. 0x, 1e999\n+0 walls\n-";
    struct Step {
        int outcome;
        double dvalue;
        long long ivalue;
        long position, line;
        bool operator==(const Step& o) const
        {
            // The text holds a NaN, which == would report as different from itself; comparing
            // bytes lets equal runs match.
            return outcome == o.outcome && std::memcmp(&dvalue, &o.dvalue, sizeof dvalue) == 0 &&
                   ivalue == o.ivalue && position == o.position && line == o.line;
        }
    };
    auto run = [&](size_t chunksize) {
        std::FILE* f = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
        SCANNER_TYPE scan;
        StartScanner(&scan, f);
        // Set before the first conversion, so the whole run reads in chunks of this size.
        scan.chunksize = chunksize;
        std::vector<Step> steps;
        // A conversion may consume nothing, so the step limit keeps a stuck scanner from looping
        // forever.
        for (int i = 0; i < 1000 && ScanPosition(&scan) < static_cast<long>(text.size()); i++) {
            // The values start at zero so that a conversion that stores nothing still leaves steps
            // that compare equal.
            Step s = {0, 0.0, 0, 0, 0};
            switch (i % 4) {
            case 0: s.outcome = ScanDouble(&scan, &s.dvalue); break;
            case 1: s.outcome = ScanLiteral(&scan, ','); break;
            case 2: s.outcome = ScanInteger(&scan, &s.ivalue); break;
            default:  // past whatever stands after the blanks
                ScanBlank(&scan);
                // Asks for the very character that stands next, so every fourth step gets past
                // text that the other three leave unread, such as the "w" of "walls". The
                // remainder keeps the index inside the text.
                s.outcome = ScanLiteral(&scan, text[static_cast<size_t>(ScanPosition(&scan)) % text.size()]);
                break;
            }
            s.position = ScanPosition(&scan);
            s.line = scan.line;
            steps.push_back(s);
        }
        EXPECT_EQ(scan.readerror, 0);
        std::fclose(f);
        return steps;
    };
    const std::vector<Step> whole = run(SCAN_CHUNK);
    // Shows that the run ended by consuming everything and not by reaching the step limit.
    EXPECT_EQ(whole.back().position, static_cast<long>(text.size()));
    // With chunks of one character, a seam falls between every two characters; the larger sizes
    // move the seams through the tokens.
    for (size_t chunksize = 1; chunksize <= 9; chunksize++)
        EXPECT_TRUE(run(chunksize) == whole) << "chunks of " << chunksize;
}

}  // namespace
