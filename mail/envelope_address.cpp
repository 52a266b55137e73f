/*
 * Accepts an address only when it holds an "@" and has no byte up to space, no DEL, no angle
 * bracket and no comma.
 */
#include "mail/envelope_address.h"

namespace mail {

bool IsEnvelopeAddress(std::string_view address) {
    if (address.find('@') == std::string_view::npos) return false;
    for (char c : address) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '<' || c == '>' || c == ',') return false;
    }
    return true;
}

}  // namespace mail
