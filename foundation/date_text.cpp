/*
 * Converts between time values and "mm-dd-yyyy" texts in local time. Formatting goes through
 * localtime_r. Parsing reads digits at fixed positions, checks the day against the month's length
 * with Gregorian leap years, and lets mktime turn midnight of that day into a time value.
 */
#include "foundation/date_text.h"

#include <cstdio>

#include "platform/clock.h"

namespace foundation {
namespace {

// The number of the digits at [position, position + count), or -1 when one is not a digit.
int DigitsAt(std::string_view text, std::size_t position, std::size_t count) {
    int value = 0;
    // The caller keeps position + count within the text; ParseDateMmDdYyyy ensures this through
    // its length check.
    for (std::size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not a leap year, but 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return (month == 2 && leap) ? 29 : days[month - 1];
}

}  // namespace

std::string FormatDateMmDdYyyy(std::time_t time) {
    std::tm local{};
    int month = 0;
    int day = 0;
    int year = 0;
    if (localtime_r(&time, &local) != nullptr) {
        month = local.tm_mon + 1;
        day = local.tm_mday;
        year = local.tm_year + 1900;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.2d-%.2d-%.4d", month, day, year);
    return text;
}

std::optional<std::time_t> ParseDateMmDdYyyy(std::string_view text) {
    if (text.empty()) return static_cast<std::time_t>(platform::NowSeconds());
    // Length 9 and lengths under 8 fail. An 8-character text reads a two-digit year, and a longer
    // text reads a four-digit year at position 6, so "01-02-2024xyz" parses as 01-02-2024.
    if (text.size() != 8 && text.size() < 10) return std::nullopt;
    const int month = DigitsAt(text, 0, 2);
    const int day = DigitsAt(text, 3, 2);
    int year = (text.size() == 8) ? DigitsAt(text, 6, 2) : DigitsAt(text, 6, 4);
    if (month < 0 || day < 0 || year < 0) return std::nullopt;
    // Example: "02-29-24" gives the year 2024, which is a leap year, so day 29 is accepted.
    if (text.size() == 8) year += 2000;
    if (year <= 1899 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return std::nullopt;

    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;  // daylight saving as the system has it for that day
    const std::time_t result = std::mktime(&local);
    if (result == static_cast<std::time_t>(-1)) return std::nullopt;
    return result;
}

}  // namespace foundation
