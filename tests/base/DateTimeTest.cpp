/*
 * Checks the date parsers and formatters against tables of text and expected values:
 * day/month/year as the operator types it, the stored form, zero-padded output and round trips
 * through ISO text. Each parse case goes through expectParses, which checks both the returned
 * value and whether the parser reported a time part.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pondus;

namespace {

// A value of nullopt means the text must be refused; hasTime is the flag the parser must report,
// and it is checked only when the text parses.
struct DateCase {
    const char* text;
    std::optional<DateTime> value;
    bool hasTime = false;
};

void expectParses(const DateCase& c, std::optional<DateTime> (*parse)(std::string_view, bool*)) {
    // The flag starts at the opposite of the expected answer, so a parser that never writes it
    // fails. For "01/03/2026" the expectation is false and the flag starts true.
    bool hasTime = !c.hasTime;
    EXPECT_EQ(parse(c.text, &hasTime), c.value) << c.text;
    // On refused text the flag is not checked, so a parser may leave it as it likes when it fails.
    if (c.value) {
        EXPECT_EQ(hasTime, c.hasTime) << c.text;
    }
}

// Day and month take exactly two digits, the year four, and only '/' separates them. Leap days
// follow the full rule: 29/02/2024 parses, 29/02/2026 does not, and 29/02/1900 does not because
// 1900 divides by 100 but not by 400. Hours run 0 to 23 and minutes 0 to 59.
TEST(DateTime, DayMonthYearAsTheOperatorTypesIt) {
    const DateCase cases[] = {
        {"01/03/2026", DateTime{2026, 3, 1, 0, 0, 0}},
        {"29/02/2024", DateTime{2024, 2, 29, 0, 0, 0}},
        {"31/12/9999", DateTime{9999, 12, 31, 0, 0, 0}},
        {"01/03/2026 09:05", DateTime{2026, 3, 1, 9, 5, 0}, true},
        {"01/03/2026 23:59:58", DateTime{2026, 3, 1, 23, 59, 58}, true},
        {"29/02/2026", std::nullopt},
        {"29/02/1900", std::nullopt},
        {"31/04/2026", std::nullopt},
        {"00/01/2026", std::nullopt},
        {"01/13/2026", std::nullopt},
        {"1/3/2026", std::nullopt},
        {"01-03-2026", std::nullopt},
        {"01/03/26", std::nullopt},
        {"01/03/2026 ", std::nullopt},
        {"01/03/2026 24:00", std::nullopt},
        {"01/03/2026 12:60", std::nullopt},
        {"2026-03-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const DateCase& c : cases)
        expectParses(c, parseDayMonthYear);
}

// The time may follow a blank or 'T' and needs two-digit hours. Digits after the seconds' dot are
// read and dropped, even when there are none, but any other byte there refuses the whole text.
TEST(DateTime, StoredFormWithOptionalTimeSecondsAndFraction) {
    const DateCase cases[] = {
        {"2026-03-01", DateTime{2026, 3, 1, 0, 0, 0}},
        {"2026-03-01 08:30", DateTime{2026, 3, 1, 8, 30, 0}, true},
        {"2026-03-01T08:30", DateTime{2026, 3, 1, 8, 30, 0}, true},
        {"2026-03-01 08:30:15", DateTime{2026, 3, 1, 8, 30, 15}, true},
        {"2026-03-01 08:30:15.1234", DateTime{2026, 3, 1, 8, 30, 15}, true},
        {"2026-03-01 08:30:15.", DateTime{2026, 3, 1, 8, 30, 15}, true},
        {"2026-03-01 08:30:15.12x", std::nullopt},
        {"2026-03-01 08:30:61", std::nullopt},
        {"2026-03-01 8:30", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2026/03/01", std::nullopt},
        {"01/03/2026", std::nullopt},
        {"2026-03-0", std::nullopt},
    };
    for (const DateCase& c : cases)
        expectParses(c, parseStoredDateTime);
}

TEST(DateTime, FormatsWithLeadingZeros) {
    // A three-digit year still takes four places, so 987 gives "0987", and hour 9 gives "09".
    DateTime value{987, 3, 1, 9, 5, 0};
    EXPECT_EQ(formatYYYYMMDD(value), "09870301");
    EXPECT_EQ(formatHHMM(value), "0905");
    EXPECT_EQ(formatDayMonthYear(value), "01/03/0987");
}

// isoDateTime always writes the seconds and a 'T' between date and time.
TEST(DateTime, IsoFormsAndBack) {
    struct Case {
        DateTime value;
        const char* dateTime;
        const char* date;
    } cases[] = {
        {{2026, 3, 16, 8, 30, 12}, "2026-03-16T08:30:12", "2026-03-16"},
        {{2026, 12, 1, 23, 5, 0}, "2026-12-01T23:05:00", "2026-12-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isoDateTime(c.value), c.dateTime);
        EXPECT_EQ(isoDate(c.value), c.date);
        // Parsing the written text back must give the very value it came from.
        EXPECT_EQ(dateTimeOfIso(c.dateTime), c.value) << c.dateTime;
    }
    // A date alone comes back at midnight.
    EXPECT_EQ(dateTimeOfIso("2026-03-01"), (DateTime{2026, 3, 1, 0, 0, 0}));
}

} // namespace
