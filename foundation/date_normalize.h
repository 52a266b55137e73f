// Month/day/year texts typed into report filters, brought into one form: "MM-DD-YYYY".
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The text holds exactly two characters that are not decimal digits.
bool IsDateWithTwoSeparators(std::string_view text);

// For a text with exactly two non-digits: the month (1 to 12), the day (1 to the month's length; February
// has 29 days in a year divisible by 4) and the year (none gives 2000; below 999, 2000 is added) as
// "%.2d-%.2d-%.4d". Any other text stays unchanged.
void NormalizeDateText(std::string& text);

}  // namespace foundation
