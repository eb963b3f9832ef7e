/*
 * Converts a Value between text, whole number, floating-point number and date-time. A date-time
 * and a number map onto each other through a day count plus a fraction of a day, using the
 * civil-calendar arithmetic of the two helpers. Text is parsed strictly, and any value that cannot
 * be converted fails through conversionError with the value's text.
 */
#include "data/Value.h"

#include "base/Error.h"
#include "base/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pondus::data {

namespace {

// Days since 30 December 1899, the day count of the store databases' date-times.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Treats March as the first month so that a leap day falls at the end of the counted year; an
    // era is 400 years, or 146097 days. 719468 moves the origin to the Unix epoch day and 25569
    // moves it from there to the store day count.
    year -= month <= 2;
    // Rounds the era down for negative years, where integer division would round toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = unsigned(year - era * 400);
    const unsigned doy = unsigned((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468 + 25569;
}

// The inverse of daysFromCivil; 25569 gives the Unix epoch day. Only the day, month and year of
// the result are set.
DateTime civilFromDays(std::int64_t days) {
    std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, so mp 10 and 11 are January and February, which belong to the
    // following year; this is why the year adds one for months up to 2.
    const unsigned mp = (5 * doy + 2) / 153;
    DateTime result;
    result.day = int(doy - (153 * mp + 2) / 5 + 1);
    result.month = int(mp < 10 ? mp + 3 : mp - 9);
    result.year = int(std::int64_t(yoe) + era * 400 + (result.month <= 2));
    return result;
}

[[noreturn]] void conversionError(const std::string& text, const char* what) {
    throw notValidError(text, what);
}

} // namespace

// " +2.5 " gives 2.5, while "2.5x", an empty text, an out-of-range number, "inf" and "nan" all
// give none. A leading '+' is skipped because from_chars does not accept it.
std::optional<double> parseNumber(std::string_view text) {
    std::string trimmed = trimBlanks(text);
    if (trimmed.empty())
        return std::nullopt;
    const char* begin = trimmed.data();
    if (*begin == '+')
        ++begin;
    double value = 0;
    auto [end, error] = std::from_chars(begin, trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// NULL must not be passed: it falls through to std::get<DateTime>, which throws
// std::bad_variant_access.
std::string valueAsText(const Value& value) {
    if (auto text = std::get_if<std::string>(&value))
        return *text;
    if (auto whole = std::get_if<std::int64_t>(&value))
        return std::to_string(*whole);
    if (auto number = std::get_if<double>(&value)) {
        char text[32];
        // 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
        std::snprintf(text, sizeof text, "%.15g", *number);
        return text;
    }
    const DateTime& date = std::get<DateTime>(value);
    char text[32];
    // Two-digit day, two-digit month and four-digit year with no separators; the time is added
    // only when it is not midnight.
    std::snprintf(text, sizeof text, "%02d%02d%04d", date.day, date.month, date.year);
    std::string result = text;
    if (date.hour || date.minute || date.second) {
        std::snprintf(text, sizeof text, " %02d:%02d:%02d", date.hour, date.minute, date.second);
        result += text;
    }
    return result;
}

std::int64_t valueAsInteger(const Value& value) {
    if (auto whole = std::get_if<std::int64_t>(&value))
        return *whole;
    if (auto number = std::get_if<double>(&value)) {
        // 2.5 gives 2 and 3.5 gives 4.
        double rounded = std::nearbyint(*number); // halves to the even neighbour
        if (std::fabs(rounded) > double(std::numeric_limits<std::int64_t>::max()))
            conversionError(valueAsText(value), "integer value");
        return std::int64_t(rounded);
    }
    if (auto text = std::get_if<std::string>(&value)) {
        if (auto whole = parseWholeNumber(*text))
            return *whole;
        conversionError(*text, "integer value");
    }
    // A date-time never converts to an integer; the error carries its text.
    conversionError(valueAsText(value), "integer value");
}

double valueAsFloat(const Value& value) {
    if (auto number = std::get_if<double>(&value))
        return *number;
    if (auto whole = std::get_if<std::int64_t>(&value))
        return double(*whole);
    if (auto text = std::get_if<std::string>(&value)) {
        if (auto number = parseNumber(*text))
            return *number;
        conversionError(*text, "floating point value");
    }
    // A time of 12:00:00 adds 0.5 to the day count.
    const DateTime& date = std::get<DateTime>(value);
    return double(daysFromCivil(date.year, date.month, date.day)) +
           (date.hour * 3600 + date.minute * 60 + date.second) / 86400.0;
}

DateTime valueAsDateTime(const Value& value) {
    if (auto date = std::get_if<DateTime>(&value))
        return *date;
    if (auto text = std::get_if<std::string>(&value)) {
        // The stored form is tried first, then a day-month-year form; text that matches neither
        // fails.
        if (auto date = parseStoredDateTime(*text))
            return *date;
        if (auto date = parseDayMonthYear(*text))
            return *date;
        conversionError(*text, "date and time");
    }
    // Integers and floats are read as day counts; 25569.75 gives the Unix epoch day at 18:00:00.
    double days = valueAsFloat(value);
    double whole = std::floor(days);
    DateTime date = civilFromDays(std::int64_t(whole));
    // A fraction just below 1, such as 0.999999, rounds to 86400 seconds; the clamp keeps this at
    // 23:59:59 rather than rolling into the next day.
    int seconds = std::min(86399, int(std::lround((days - whole) * 86400.0)));
    date.hour = seconds / 3600;
    date.minute = seconds / 60 % 60;
    date.second = seconds % 60;
    return date;
}

} // namespace pondus::data
