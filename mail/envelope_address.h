// The check on an address before it goes into MAIL FROM or RCPT TO: addresses come from submissions.
#pragma once

#include <string_view>

namespace mail {

// One address with an "@" and no CR, LF, "<", ">", blank or other control character.
bool IsEnvelopeAddress(std::string_view address);

}  // namespace mail
