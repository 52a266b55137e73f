// Amounts and decimals as plain text, without the locale.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The value rounded to `decimals` places (exact ties away from zero) as plain decimal text without exponent:
// 3.5 -> "3.50", 0.05 -> "0.05". A negative value below 1 keeps the stored form "-.50". A value that rounds to
// zero is written without sign. With 0 decimals no point is written.
std::string FormatDoubleAsDecimal(int decimals, double value);

// The decimal value of an amount text, with every digit after the fourth decimal ignored (no rounding):
// "1.234567" -> 1.2345. Leading blanks and a sign are read; reading stops at the first character that cannot
// continue the number, and a text without a number gives 0.
double ParseAmount(std::string_view text);

}  // namespace foundation
