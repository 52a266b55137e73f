// Date texts of the report filters: month, day and year as "mm-dd-yyyy", in local time.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The local date of `time`; a part the local-time conversion cannot give is written as 0.
std::string FormatDateMmDdYyyy(std::time_t time);

// Midnight local time of "mm-dd-yyyy" (at least 10 characters, the rest ignored) or "mm-dd-yy" (exactly
// 8, the year 20yy); the separators are not checked. An empty text gives the clock's current time.
// Fails on a non-digit, a year before 1900, a month outside 1-12 or a day outside its month.
std::optional<std::time_t> ParseDateMmDdYyyy(std::string_view text);

}  // namespace foundation
