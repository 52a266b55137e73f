// Base64 (RFC 4648 alphabet) for MIME parts, S/MIME bodies and stored attachments.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Every 3 bytes become 4 characters; a short final group is padded with "=". No line breaks.
std::string Base64Encode(std::string_view bytes);

// Decodes mail text: characters outside the alphabet (CR, LF, blanks, junk) are skipped, "=" ends a
// group, and a final group of 2 or 3 characters gives 1 or 2 bytes (a lone character gives nothing).
std::string Base64Decode(std::string_view text);

}  // namespace foundation
