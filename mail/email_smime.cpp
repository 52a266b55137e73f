#include "mail/email_smime.h"

#include "foundation/base64.h"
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

}  // namespace mail
