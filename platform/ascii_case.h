// Letter case ignored the way every name and text comparison of the system needs it: ASCII letters only,
// never the locale, so bytes 128-255 compare exactly.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLowerCopy(std::string_view text);
std::string AsciiUpperCopy(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);

// <0, 0, >0 like strcmp, comparing folded bytes as unsigned.
int CompareNoCase(std::string_view a, std::string_view b);

// Case-insensitive order with byte order breaking ties, so distinct names never compare equal.
bool LessNoCaseThenBytes(std::string_view a, std::string_view b);

}  // namespace platform
