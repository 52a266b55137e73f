// Letter case folded for ASCII letters only: names in files and listings never depend on the locale.
#pragma once

#include <string_view>

namespace platform {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Letters and digits of ASCII only: bytes 128-255 are neither, whatever the locale says.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, comparing ASCII-lowered bytes as unsigned.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace platform
