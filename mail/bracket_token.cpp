/*
 * Copies the text and replaces every "[key]" through ReplaceAllOccurrences, whose single pass
 * never rescans the values it inserts.
 */
#include "mail/bracket_token.h"

#include "foundation/text_helpers.h"

namespace mail {

std::string ReplaceBracketToken(std::string_view text, std::string_view key, std::string_view value) {
    std::string result(text);
    std::string token = "[" + std::string(key) + "]";
    foundation::ReplaceAllOccurrences(result, token, value);
    return result;
}

}  // namespace mail
