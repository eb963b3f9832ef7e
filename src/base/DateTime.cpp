/*
 * Formats and parses the date-times of the store databases and the send history. The formatters
 * write fixed-width, zero-padded fields. The two parsers share parseDate, which reads year, month
 * and day at the positions a DateForm gives and checks the calendar. It then hands position 10 to
 * readTimeOfDay for the optional time. dateTimeOfIso reads isoDateTime's text back without any
 * checks.
 */
#include "base/DateTime.h"

#include "base/Text.h"

#include <ctime>

namespace pondus {

namespace {

// Reads exactly `digits` decimal digits at text[pos].
std::optional<int> digitsAt(std::string_view text, size_t pos, size_t digits) {
    // Too few bytes left, or any non-digit, gives no value: digitsAt("12a4", 0, 4) stops at the
    // 'a'.
    if (pos + digits > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < pos + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool validDate(int year, int month, int day) {
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February is allowed 29 days here, and the leap rule below narrows it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1])
        return false;
    // 1900 is not a leap year and 2000 is, so 29 February 1900 fails and 29 February 2000 passes.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// " HH:MM[:SS[.fraction]]" at text[pos] (the separator included), or the end.
bool readTimeOfDay(std::string_view text, size_t pos, DateTime& value, bool* hasTime) {
    if (hasTime)
        *hasTime = false;
    if (pos == text.size())
        return true;
    // Either ' ' or 'T' may separate the date from the time.
    if (text[pos] != ' ' && text[pos] != 'T')
        return false;
    auto hour = digitsAt(text, pos + 1, 2);
    auto minute = digitsAt(text, pos + 4, 2);
    // The minute's digits reach pos + 5, so text[pos + 3] is known to exist by the time it is
    // compared.
    if (!hour || !minute || text[pos + 3] != ':' || *hour > 23 || *minute > 59)
        return false;
    value.hour = *hour;
    value.minute = *minute;
    // Moves past the separator and the five bytes of HH:MM.
    pos += 6;
    if (pos < text.size()) {
        auto second = digitsAt(text, pos + 1, 2);
        if (text[pos] != ':' || !second || *second > 59)
            return false;
        value.second = *second;
        pos += 3;
        // The fraction's digits are only skipped: "08:30:12.75" keeps second 12.
        if (pos < text.size() && text[pos] == '.')
            while (++pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            }
    }
    if (hasTime)
        *hasTime = true;
    // Anything left over, such as a bare ':' or a letter, makes the whole text invalid.
    return pos == text.size();
}

} // namespace

DateTime currentDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // struct tm counts years from 1900 and months from 0, hence the additions below.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string formatYYYYMMDD(const DateTime& value) {
    std::string text;
    appendZeroPadded(text, value.year, 4);
    appendZeroPadded(text, value.month, 2);
    appendZeroPadded(text, value.day, 2);
    return text;
}

std::string formatHHMM(const DateTime& value) {
    std::string text;
    appendZeroPadded(text, value.hour, 2);
    appendZeroPadded(text, value.minute, 2);
    return text;
}

std::string formatDayMonthYear(const DateTime& value) {
    std::string text;
    appendZeroPadded(text, value.day, 2);
    text += '/';
    appendZeroPadded(text, value.month, 2);
    text += '/';
    appendZeroPadded(text, value.year, 4);
    return text;
}

std::string isoDate(const DateTime& value) {
    // The year is written without padding, unlike the two-digit month and day.
    std::string text = std::to_string(value.year);
    text += '-';
    appendZeroPadded(text, value.month, 2);
    text += '-';
    appendZeroPadded(text, value.day, 2);
    return text;
}

std::string isoDateTime(const DateTime& value) {
    std::string text = isoDate(value);
    text += 'T';
    appendZeroPadded(text, value.hour, 2);
    text += ':';
    appendZeroPadded(text, value.minute, 2);
    text += ':';
    appendZeroPadded(text, value.second, 2);
    return text;
}

DateTime dateTimeOfIso(std::string_view text) {
    // Reads fixed positions with no digit check. A field past the end of the text reads as 0, so
    // "2026-03-16" gives midnight.
    auto number = [&](size_t position, size_t count) {
        int value = 0;
        for (size_t i = position; i < position + count && i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return DateTime{number(0, 4),  number(5, 2),  number(8, 2),
                    number(11, 2), number(14, 2), number(17, 2)};
}

namespace {

// Where a date form keeps its parts: the positions of year, month and day, and
// the separator at positions 2 and 5 (dd/mm/yyyy) or 4 and 7 (yyyy-mm-dd).
struct DateForm {
    size_t year, month, day;
    size_t firstSeparator, secondSeparator;
    char separator;
};

// The date at the start of text in that form, then an optional time of day.
std::optional<DateTime> parseDate(std::string_view text, const DateForm& form, bool* hasTime) {
    auto year = digitsAt(text, form.year, 4);
    auto month = digitsAt(text, form.month, 2);
    auto day = digitsAt(text, form.day, 2);
    // The three digit reads above guarantee at least ten bytes, so both separator positions are in
    // range.
    if (!year || !month || !day || text[form.firstSeparator] != form.separator ||
        text[form.secondSeparator] != form.separator || !validDate(*year, *month, *day))
        return std::nullopt;
    DateTime value{*year, *month, *day, 0, 0, 0};
    // Both date forms are ten bytes long, so the time always starts at position 10.
    if (!readTimeOfDay(text, 10, value, hasTime))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DateTime> parseStoredDateTime(std::string_view text, bool* hasTime) {
    // Year at 0, month at 5, day at 8, and '-' at 4 and 7, as in "2026-03-16".
    return parseDate(text, {0, 5, 8, 4, 7, '-'}, hasTime);
}

std::optional<DateTime> parseDayMonthYear(std::string_view text, bool* hasTime) {
    // Day at 0, month at 3, year at 6, and '/' at 2 and 5, as in "11/12/2026".
    return parseDate(text, {6, 3, 0, 2, 5, '/'}, hasTime);
}

} // namespace pondus
