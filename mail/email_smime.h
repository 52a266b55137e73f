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

class CEmailSMIME {
public:
    // Encrypts `text` for the holder of `certificate_name` and sends it through `host` (port 0: the mail
    // client's 25), logging in with AUTH LOGIN when `use_auth_login` is set. True when the server took the mail;
    // false, with nothing sent, when there is no valid certificate of that name.
    bool SendEncryptedMail(const std::string& from, const std::string& to, const std::string& host,
                           const std::string& subject, std::string_view text, std::string_view certificate_name,
                           int port, bool use_auth_login, const std::string& user, const std::string& password);
};

}  // namespace mail
