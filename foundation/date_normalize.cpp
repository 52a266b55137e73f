/*
 * Rewrites a month/day/year text that has exactly two non-digit separators as zero-padded
 * "MM-DD-YYYY". It clamps the month and day into range instead of rejecting them. The separators
 * are found by scanning digits, and each of the three digit runs is read with a capped value.
 */
#include "foundation/date_normalize.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/ascii_case.h"

namespace foundation {
namespace {

constexpr std::array<int, 12> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr long long kNumberCeiling = 1000000000;  // longer digit runs stop growing here

// The value is capped at a billion so that a long digit run cannot overflow. An empty run gives 0,
// which the clamps below raise to 1.
long long DigitsValue(std::string_view digits) {
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value >= kNumberCeiling) return kNumberCeiling;
    }
    return value;
}

}  // namespace

bool IsDateWithTwoSeparators(std::string_view text) {
    int separators = 0;
    for (char c : text) {
        if (!platform::IsAsciiDigit(c)) ++separators;
    }
    return separators == 2;
}

void NormalizeDateText(std::string& text) {
    if (!IsDateWithTwoSeparators(text)) return;
    std::size_t first = 0;
    while (platform::IsAsciiDigit(text[first])) ++first;
    // Both scans stop on the two separators that the check counted, so they stay inside the text.
    std::size_t second = first + 1;
    while (platform::IsAsciiDigit(text[second])) ++second;
    std::string_view view(text);
    long long month = DigitsValue(view.substr(0, first));
    long long day = DigitsValue(view.substr(first + 1, second - first - 1));
    std::string_view year_digits = view.substr(second + 1);
    long long year = year_digits.empty() ? 2000 : DigitsValue(year_digits);
    // Example: "2/30/23" gives month 2, day 30 and year 2023. Because 2023 is not divisible by 4,
    // the day is clamped to 28 and the text becomes "02-28-2023".
    if (year < 999) year += 2000;
    month = std::clamp(month, 1LL, 12LL);
    int length = kMonthLengths[month - 1];
    if (month == 2 && year % 4 == 0) length = 29;
    day = std::clamp(day, 1LL, static_cast<long long>(length));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2lld-%.2lld-%.4lld", month, day, year);
    text = buffer;
}

}  // namespace foundation
