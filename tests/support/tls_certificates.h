// A test certificate authority and a server certificate for 127.0.0.1, 127.0.0.2 and localhost, made with the
// openssl command line, and the trust setting (SSL_CERT_FILE) that makes our TLS client accept them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

struct TlsCertificates {
    std::filesystem::path ca_file;    // the CA certificate (PEM)
    std::filesystem::path cert_file;  // the server certificate (PEM)
    std::filesystem::path key_file;   // its private key (PEM, unencrypted)
};

// Makes a fresh CA and a server certificate signed by it in `folder`. Throws PeerError when openssl fails.
TlsCertificates MakeTlsCertificates(const std::filesystem::path& folder);

// Points SSL_CERT_FILE at `ca_file` while it lives, so the system trust store is that one CA.
class ScopedTrustedCa {
public:
    explicit ScopedTrustedCa(const std::filesystem::path& ca_file);
    ~ScopedTrustedCa();
    ScopedTrustedCa(const ScopedTrustedCa&) = delete;
    ScopedTrustedCa& operator=(const ScopedTrustedCa&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace test_support
