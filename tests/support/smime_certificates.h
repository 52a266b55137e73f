// Test certificates and S/MIME mails made with the openssl tool and php-cli, as users and handler scripts make them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace test_support {

// A self-signed RSA certificate and its key, as files beside each other.
struct TestCertificate {
    std::filesystem::path key_pem;
    std::filesystem::path cert_pem;
    std::filesystem::path cert_der;
};

// XDG_CONFIG_HOME pointed at a private folder for the object's lifetime, with an empty certificate folder
// "ledgerwell/certs" (mode 0700) in it.
class ScopedCertificateFolder {
public:
    ScopedCertificateFolder();
    ~ScopedCertificateFolder();
    ScopedCertificateFolder(const ScopedCertificateFolder&) = delete;
    ScopedCertificateFolder& operator=(const ScopedCertificateFolder&) = delete;

    const std::filesystem::path& ConfigHome() const { return config_.path(); }
    std::filesystem::path Certs() const { return config_ / "ledgerwell" / "certs"; }

private:
    TempFolder config_;
    std::optional<std::string> old_xdg_;
};

// Runs the openssl tool with `args`; throws PeerError with its output when it fails. Returns its standard output.
std::string RunOpenssl(const std::vector<std::string>& args);

// Makes "<stem>.key.pem", "<stem>.cert.pem" and "<stem>.der" in `folder`: valid from now for `days` days.
TestCertificate MakeCertificate(const std::filesystem::path& folder, const std::string& stem,
                                const std::string& common_name, int days);

// The same, valid from `not_before` to `not_after` (openssl's "YYYYMMDDHHMMSSZ"), for tests whose clock stands
// before the day the test runs.
TestCertificate MakeCertificateValidBetween(const std::filesystem::path& folder, const std::string& stem,
                                            const std::string& common_name, const std::string& not_before,
                                            const std::string& not_after);

// Exports certificate and key as PKCS#12 to `p12` with friendlyName `friendly_name` (empty: none) under
// `password` (empty: no password); `legacy` uses the old RC2/3DES ciphers of older exporters.
void ExportPkcs12(const TestCertificate& certificate, const std::filesystem::path& p12,
                  const std::string& friendly_name, const std::string& password = "", bool legacy = false);

// `openssl smime -encrypt -des3` of `plain` for the certificate: the whole mail as the tool writes it (LF ends).
// With `binary`, the bytes go in as they are (the text mode turns LF into CR LF and ends a line at a NUL).
std::string OpensslEncryptMail(const TestCertificate& recipient, const std::string& plain, const std::string& subject,
                               bool binary = false);

// php-cli's openssl_pkcs7_encrypt with OPENSSL_CIPHER_3DES for a DER certificate file, which the script wraps
// as PEM first, as the handler scripts do. The whole mail as PHP writes it.
std::string PhpEncryptMail(const std::filesystem::path& cert_der, const std::string& plain, const std::string& subject);

// `openssl smime -decrypt` of a whole mail with the certificate's key: the content.
std::string OpensslDecryptMail(const TestCertificate& recipient, const std::string& mail);

// `openssl cms -cmsout -print` of a whole S/MIME mail.
std::string OpensslPrintMail(const std::string& mail);

}  // namespace test_support
