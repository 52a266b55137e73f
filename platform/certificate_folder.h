// The certificate folder: PKCS#12 files (certificate and key) and certificate files, found by friendly name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace platform {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct EvpPkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

// Loads OpenSSL's "legacy" and "default" providers together, once per process (loading "legacy" alone
// would turn "default" off), so PKCS#12 files exported with old ciphers open. False when either is missing.
bool LoadCryptoProviders();

// "certs" in the per-user settings folder.
std::filesystem::path CertificateFolderPath();

// Names compared: ASCII case ignored, at most this many characters of each.
inline constexpr std::size_t kCertificateNameLength = 199;

struct FolderCertificate {
    std::filesystem::path file;
    std::string friendly_name;  // PKCS#12 friendlyName, else the file's name without its extension
    X509Ptr certificate;
    EvpPkeyPtr key;  // null for a file that holds certificates only

    // True when the validity period contains `seconds` (since 1970).
    bool ValidAt(std::int64_t seconds) const;
};

class CertificateFolder {
public:
    // Reads "*.p12" and "*.pfx" (empty password) and "*.der", "*.cer", "*.crt", "*.pem" in the order of the
    // folder listing. Nothing when the folder is missing or cannot be listed; it is never created.
    // A PKCS#12 file that needs a password, or a file that cannot be read, is skipped with a message naming it.
    static std::optional<CertificateFolder> Open(const std::filesystem::path& folder = CertificateFolderPath());

    const std::vector<FolderCertificate>& Certificates() const { return certificates_; }

    // The first certificate of the name whose validity contains the current time (platform clock).
    // When certificates of the name exist and none is valid, shows "Fatal Error, the certificate %s is not
    // valid" with the name asked for; without any of the name it is silent. Null when none is found.
    const FolderCertificate* FindCertificateByName(std::string_view name) const;

private:
    std::vector<FolderCertificate> certificates_;
};

// Compares two friendly names as the lookup does.
bool CertificateNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform
