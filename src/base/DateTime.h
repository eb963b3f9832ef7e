#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pondus {

// A date and time of day as the store databases hold them. The zero value,
// 30 December 1899 at 00:00, stands for a NULL date.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;
};

DateTime currentDateTime();

std::string formatYYYYMMDD(const DateTime& value);     // "20261211"
std::string formatHHMM(const DateTime& value);         // "0905"
std::string formatDayMonthYear(const DateTime& value); // "11/12/2026"

// The ISO 8601 forms the send history keeps its times in.
std::string isoDateTime(const DateTime& value); // "2026-03-16T08:30:12"
std::string isoDate(const DateTime& value);     // "2026-03-16"
DateTime dateTimeOfIso(std::string_view text);  // back from isoDateTime's text

// The stored form of a date-time text: "YYYY-MM-DD", optionally followed by
// " HH:MM", ":SS" and a fraction (a "T" may stand for the blank). Only valid
// calendar dates and times of day; hasTime tells whether a time followed.
std::optional<DateTime> parseStoredDateTime(std::string_view text, bool* hasTime = nullptr);
// A date typed by the operator: "dd/mm/yyyy", optionally followed by a time
// of day as above.
std::optional<DateTime> parseDayMonthYear(std::string_view text, bool* hasTime = nullptr);

} // namespace pondus
