// Bracket tokens of the site templates and mail texts: every "[KEY]" of a text stands for one value.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The text with every "[key]" replaced by the value (an empty value removes the token). The value is taken
// literally: a "[key]" inside it is not replaced again.
std::string ReplaceBracketToken(std::string_view text, std::string_view key, std::string_view value);

}  // namespace mail
