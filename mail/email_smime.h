// Encrypted notification mails: the inner part, its S/MIME envelope and the body lines of the mail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The four header lines of an S/MIME enveloped mail, each ended by CR LF.
inline constexpr std::string_view kSmimeHeaderLines =
    "MIME-Version: 1.0\r\n"
    "Content-Disposition: attachment; filename=\"smime.p7m\"\r\n"
    "Content-Type: application/x-pkcs7-mime; smime-type=enveloped-data; name=\"smime.p7m\"\r\n"
    "Content-Transfer-Encoding: base64\r\n";

// The plain-text part that is encrypted, with its own headers (the "charset=" line stands unindented).
std::string SmimeInnerPart(std::string_view text);

// Base64 text cut into lines of `width` characters, each ended by CR LF (the last one shorter).
std::string CutIntoLines(std::string_view base64, std::size_t width = 74);

// The body of an encrypted mail to the holder of `certificate_name`: the enveloped inner part as base64
// lines of 74 characters. Nothing when SmimeEncrypt fails (its status tells why).
std::optional<std::string> BuildEncryptedMailBody(std::string_view text, std::string_view certificate_name);

}  // namespace mail
