// Decimal formatting and amount parsing.
#include "foundation/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace foundation {

namespace {

// Exact decimal digits of |value| and how many of them stand before the point. A double's binary fraction
// has at most 1074 decimal places, so this expansion is exact and ties can be seen as ties.
struct DecimalDigits {
    std::string digits;
    std::size_t integer_digits = 0;
};

DecimalDigits ExactDigits(double magnitude) {
    std::vector<char> buffer(2048);
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, 1074);
    const std::string text(buffer.data(), result.ec == std::errc{} ? result.ptr : buffer.data());
    DecimalDigits out;
    const std::size_t point = text.find('.');
    out.integer_digits = point == std::string::npos ? text.size() : point;
    out.digits = text.substr(0, out.integer_digits);
    if (point != std::string::npos) out.digits += text.substr(point + 1);
    return out;
}

}  // namespace

std::string FormatDoubleAsDecimal(int decimals, double value) {
    // A double has no decimal digits past the 1074th place.
    decimals = std::clamp(decimals, 0, 1074);
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    const bool negative = std::signbit(value);
    DecimalDigits exact = ExactDigits(std::fabs(value));

    // Keep the integer digits and `decimals` places; round on the first dropped digit, away from zero.
    const std::size_t keep = exact.integer_digits + static_cast<std::size_t>(decimals);
    std::string kept = exact.digits.substr(0, keep);
    kept.resize(keep, '0');
    const bool round_up = keep < exact.digits.size() && exact.digits[keep] >= '5';
    std::size_t integer_digits = exact.integer_digits;
    if (round_up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++integer_digits;
        } else {
            ++kept[i - 1];
        }
    }

    std::string integer_part = kept.substr(0, integer_digits);
    const std::string fraction = kept.substr(integer_digits);
    const std::size_t first_nonzero = integer_part.find_first_not_of('0');
    integer_part = first_nonzero == std::string::npos ? std::string() : integer_part.substr(first_nonzero);
    const bool is_zero = integer_part.empty() && fraction.find_first_not_of('0') == std::string::npos;

    std::string text = integer_part;
    if (decimals > 0) text += "." + fraction;
    if (negative && !is_zero) return "-" + text;  // "-.50": the sign comes before the leading zero would
    if (integer_part.empty()) text.insert(text.begin(), '0');
    return text;
}

double ParseAmount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    bool seen_point = false;
    int decimals = 0;
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any_digit = true;
            if (seen_point && ++decimals > 4) continue;  // digits past the fourth decimal are ignored
            number += c;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
            number += c;
        } else {
            break;
        }
    }
    if (!any_digit) return 0.0;
    double value = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    return value;
}

}  // namespace foundation
