// Generated submission mails as a handler script sends them: field lines encrypted for the company's
// certificate, base64 in a "smime.p7m" body.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/seeded_text.h"
#include "bench/submission_sizes.h"
#include "mail/email_smime.h"
#include "tests/support/smime_certificates.h"

namespace bench {

inline constexpr const char* kCompanyCertificate = "Company Forms";

// The per-user certificate folder of this process, holding the company's certificate and key as PKCS#12.
class CompanyCertificate {
public:
    CompanyCertificate() {
        made_ = test_support::MakeCertificate(files_.path(), "company", "Forms", 30);
        test_support::ExportPkcs12(made_, settings_.Certs() / "forms.p12", kCompanyCertificate);
    }
    const test_support::TestCertificate& Files() const { return made_; }

private:
    test_support::ScopedCertificateFolder settings_;
    test_support::TempFolder files_;
    test_support::TestCertificate made_;
};

// A whole received mail: headers, the S/MIME headers, an empty line and the base64 body.
inline std::string EncryptedSubmissionMail(const std::string& text, int number) {
    std::optional<std::string> body = mail::BuildEncryptedMailBody(text, kCompanyCertificate);
    if (!body) throw std::runtime_error("the generated submission could not be encrypted");
    return "To: forms@example.com\r\nFrom: web@example.com\r\nSubject: Bench Form " + std::to_string(number) +
           "\r\n" + std::string(mail::kSmimeHeaderLines) + "\r\n" + *body;
}

inline std::vector<std::string> SubmissionTexts(SubmissionSize size, int count, std::uint64_t seed) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(SubmissionText(size.fields, size.bytes, seed + static_cast<std::uint64_t>(i)));
    return texts;
}

}  // namespace bench
