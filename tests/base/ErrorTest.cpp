/*
 * Checks how values and messages are shown in errors. quotedValue puts a value in single quotes
 * and writes each byte below 0x20, and 0x7F, as \x with two upper-case hex digits, leaving
 * backslashes and bytes from 0x80 up as they are. notValidError builds the conversion message
 * around that quoted form, an Error keeps its whole message past a NUL byte, and shortNumber
 * writes six significant digits with an exponent for large or tiny magnitudes.
 */
#include "base/Error.h"

#include <gtest/gtest.h>
#include <string>

using namespace pondus;
using namespace std::string_literals;

namespace {

TEST(Error, QuotedValuesShowControlBytesAsHex) {
    struct Case {
        std::string value;
        const char* quoted;
    } cases[] = {
        {"ten", "'ten'"},
        {"", "''"},
        {"Log\\Temp", "'Log\\Temp'"}, // backslashes of names stay as they are
        {"1\0"s, "'1\\x00'"},
        {"a\r\nb\tc", "'a\\x0D\\x0Ab\\x09c'"},
        {"\x1b\x1f\x7f", "'\\x1B\\x1F\\x7F'"},
        {"CAF\xC9 ", "'CAF\xC9 '"}, // code-page bytes are the shop's text
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedValue(c.value), c.quoted);
}

TEST(Error, ConversionMessageQuotesTheValue) {
    EXPECT_STREQ(notValidError("wide", "integer value").what(),
                 "'wide' is not a valid integer value");
    EXPECT_STREQ(notValidError("3\0"s, "number").what(), "'3\\x00' is not a valid number");
}

TEST(Error, AMessageIsNeverCutAtANul) {
    // The NUL is written as \x00, so what(), read as a C string, still shows the text after it.
    Error error("Cannot read \0here"s);
    EXPECT_STREQ(error.what(), "Cannot read \\x00here");
    // Other line breaks are part of some engines' messages and stay.
    EXPECT_STREQ(Error("first\nsecond").what(), "first\nsecond");
}

// Values round to six significant digits: 1.234567891e300 becomes "1.23457e+300". A small exponent
// is written with two digits, as "1e-07".
TEST(Error, NumbersAreShownWithSixDigitsAndTheirMagnitude) {
    struct Case {
        double value;
        const char* shown;
    } cases[] = {
        {12.5, "12.5"},
        {0, "0"},
        {-3, "-3"},
        {1e300, "1e+300"},
        {1.234567891e300, "1.23457e+300"},
        {-9.2233720368547758e14, "-9.22337e+14"},
        {1e-7, "1e-07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortNumber(c.value), c.shown) << c.value;
}

} // namespace
