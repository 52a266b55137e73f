/*
 * Builds and sends an S/MIME-encrypted mail. The text gets a plain-text part header, and that
 * whole part is enveloped for the named certificate. The envelope is then base64-encoded, cut into
 * CR LF lines and sent as the body under the enveloped-data headers.
 */
#include "mail/email_smime.h"

#include "foundation/base64.h"
#include "mail/mail_client.h"
#include "mail/smime.h"

namespace mail {

std::string SmimeInnerPart(std::string_view text) {
    std::string part =
        "Content-Type: text/plain;\r\n"
        "charset=\"iso-8859-1\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "\r\n";
    part += text;
    return part;
}

std::string CutIntoLines(std::string_view base64, std::size_t width) {
    std::string out;
    // Each line adds two bytes. For example, 150 characters at width 74 give lines of 74, 74 and 2
    // characters, 156 bytes in all. Empty input gives empty output.
    out.reserve(base64.size() + 2 * (base64.size() / width + 1));
    for (std::size_t at = 0; at < base64.size(); at += width) {
        out += base64.substr(at, width);
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> BuildEncryptedMailBody(std::string_view text, std::string_view certificate_name) {
    SmimeResult envelope = SmimeEncrypt(SmimeInnerPart(text), certificate_name);
    if (!envelope) return std::nullopt;
    return CutIntoLines(foundation::Base64Encode(envelope.bytes));
}

bool CEmailSMIME::SendEncryptedMail(const std::string& from, const std::string& to, const std::string& host,
                                    const std::string& subject, std::string_view text,
                                    std::string_view certificate_name, int port, bool use_auth_login,
                                    const std::string& user, const std::string& password) {
    std::optional<std::string> body = BuildEncryptedMailBody(text, certificate_name);
    if (!body) return false;
    CMailClient client;
    client.ExtraHeaders = kSmimeHeaderLines;
    if (port != 0) client.Port = port;
    if (use_auth_login) client.UseAuthLogin = 1;
    // The client makes up to five tries at the server. A port of 0 leaves the client's own port.
    constexpr int kTries = 5;
    return client.SendMessage(host, user, password, from, to, subject, *body, "", false, kTries) == kMailOk;
}

}  // namespace mail
