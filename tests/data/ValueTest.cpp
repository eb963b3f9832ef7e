/*
 * Checks the conversions of data::Value for values holding text, 64-bit integers, doubles and
 * DateTimes. parseNumber accepts only a whole, finite decimal number. valueAsText, valueAsInteger,
 * valueAsFloat and valueAsDateTime convert between these kinds and throw an Error quoting the
 * value, with control bytes written as \xNN, when a text will not convert.
 */
#include "data/Value.h"

#include "base/Error.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pondus;
using namespace pondus::data;
using namespace std::string_literals;

namespace {

// The conversion error's message, or "" when the conversion succeeds.
template <typename Convert> std::string errorOf(Convert convert) {
    try {
        convert();
    } catch (const Error& error) {
        return error.what();
    }
    // An empty text means success, so the cases that should convert expect "".
    return "";
}

TEST(Value, NumbersFromText) {
    struct Case {
        std::string text;
        std::optional<double> number;
    } cases[] = {
        {"12.5", 12.5},        {" 12.5\t", 12.5},      {"+3", 3.0},
        {"-0.25", -0.25},      {"1e3", 1000.0},        {"", std::nullopt},
        {"  ", std::nullopt},  {"1,5", std::nullopt},  {"12.5x", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},  {"1e999", std::nullopt},
        {"++1", std::nullopt}, {"1\0"s, std::nullopt},
    };
    // Blanks and tabs around the number, one sign and an exponent are accepted. A comma as the
    // decimal mark, trailing characters, inf, nan, an overflowing 1e999, an embedded NUL, and
    // empty or blank text all give nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.number) << c.text;
}

TEST(Value, AsText) {
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {std::string("PRAWN"), "PRAWN"},
        {std::int64_t(-42), "-42"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"}, // fifteen significant digits
        {1e300, "1e+300"},
        {DateTime{2026, 3, 1, 0, 0, 0}, "01032026"},
        {DateTime{2026, 3, 1, 8, 5, 9}, "01032026 08:05:09"},
    };
    // Doubles print with up to fifteen significant digits, so 0.1 + 0.2 reads "0.3". A DateTime
    // prints day, month and year without separators, and adds the time only when it is not
    // midnight.
    for (const Case& c : cases)
        EXPECT_EQ(valueAsText(c.value), c.text);
}

TEST(Value, AsInteger) {
    struct Case {
        Value value;
        std::int64_t whole;
        const char* error;
    } cases[] = {
        {std::int64_t(7), 7, ""},
        {2.5, 2, ""}, // an exact half goes to the even neighbour
        {3.5, 4, ""},
        {-2.5, -2, ""},
        {std::string("$10"), 16, ""},
        {std::string("-12"), -12, ""},
        {std::string("12.0"), 0, "'12.0' is not a valid integer value"},
        {std::string("1\0"s), 0, "'1\\x00' is not a valid integer value"},
        {std::string("4\r\n"), 0, "'4\\x0D\\x0A' is not a valid integer value"},
        {1e300, 0, "'1e+300' is not a valid integer value"},
        {DateTime{2026, 3, 1, 0, 0, 0}, 0, "'01032026' is not a valid integer value"},
    };
    // A text with a leading '$' reads as hexadecimal, so "$10" is 16. Text must be an exact
    // integer, so "12.0" is refused; 1e300 is outside the int64 range, and a DateTime never
    // converts. When the call throws, whole keeps its 0 because the assignment never runs.
    for (const Case& c : cases) {
        std::int64_t whole = 0;
        EXPECT_EQ(errorOf([&] { whole = valueAsInteger(c.value); }), c.error);
        EXPECT_EQ(whole, c.whole) << valueAsText(c.value);
    }
}

TEST(Value, AsFloat) {
    struct Case {
        Value value;
        double number;
        const char* error;
    } cases[] = {
        {12.5, 12.5, ""},
        {std::int64_t(-3), -3.0, ""},
        {std::string(" 0.25 "), 0.25, ""},
        {DateTime{}, 0.0, ""}, // the zero date
        {DateTime{1900, 1, 1, 12, 0, 0}, 2.5, ""},
        {DateTime{2026, 3, 10, 18, 0, 0}, 46091.75, ""},
        {std::string("twelve"), 0, "'twelve' is not a valid floating point value"},
        {std::string("1.5\t\x1b"), 0, "'1.5\\x09\\x1B' is not a valid floating point value"},
    };
    // A DateTime converts to a count of days: DateTime{} is 0, each day adds 1 and the time of day
    // adds its fraction, so noon two days later is 2.5. Text is parsed with surrounding blanks
    // allowed, but a trailing tab and escape make it invalid.
    for (const Case& c : cases) {
        double number = 0;
        EXPECT_EQ(errorOf([&] { number = valueAsFloat(c.value); }), c.error);
        EXPECT_EQ(number, c.number) << valueAsText(c.value);
    }
}

TEST(Value, AsDateTime) {
    struct Case {
        Value value;
        DateTime date;
        const char* error;
    } cases[] = {
        {DateTime{2026, 3, 1, 8, 0, 0}, DateTime{2026, 3, 1, 8, 0, 0}, ""},
        {std::string("2026-03-01 08:30:00"), DateTime{2026, 3, 1, 8, 30, 0}, ""},
        {std::string("01/03/2026"), DateTime{2026, 3, 1, 0, 0, 0}, ""},
        {0.0, DateTime{}, ""},
        {46091.75, DateTime{2026, 3, 10, 18, 0, 0}, ""},
        {std::int64_t(1), DateTime{1899, 12, 31, 0, 0, 0}, ""},
        {0.99999999, DateTime{1899, 12, 30, 23, 59, 59}, ""}, // never rounds into the next day
        {std::string("31/02/2026"), DateTime{}, "'31/02/2026' is not a valid date and time"},
        {std::string("2026-03-01\n"), DateTime{}, "'2026-03-01\\x0A' is not a valid date and time"},
    };
    // Text is read in either the year-month-day form or the day/month/year form, and numbers are
    // read as day counts. The seconds are cut, not rounded: 0.99999999 of a day is 86399.999
    // seconds and stays 23:59:59 of the zero date. An impossible day such as the 31st of February,
    // or a trailing newline, fails.
    for (const Case& c : cases) {
        DateTime date;
        EXPECT_EQ(errorOf([&] { date = valueAsDateTime(c.value); }), c.error);
        EXPECT_EQ(date, c.date) << valueAsText(c.value);
    }
}

} // namespace
