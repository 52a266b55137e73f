// A password kept in a plain settings file: enciphered with the file key and written as text, with a prefix
// that tells it from an old clear value.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// "{BF}" and the base64 of the enciphered password; an empty password stays empty.
std::string SealPassword(std::string_view password);

// The password of a sealed text. A text without the prefix, or whose rest is not strict base64 of whole
// cipher blocks that decipher to a NUL-ended text with zero padding, is an old clear password and comes back
// as it stands.
std::string UnsealPassword(std::string_view stored);

}  // namespace foundation
