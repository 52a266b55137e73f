// Byte texts that must reach a peer as UTF-8: a text that is not valid UTF-8 is read as Latin-1.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Every byte as the Latin-1 character of that number, encoded in UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// The text itself when it is valid UTF-8, else its Latin-1 reading.
std::string AsUtf8(std::string_view text);

}  // namespace platform
