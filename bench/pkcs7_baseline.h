// The plain way to open a received submission: the base64 body decoded once, then d2i_PKCS7 and
// PKCS7_decrypt with the company's certificate and key already loaded.
#pragma once

#include <openssl/pem.h>
#include <openssl/pkcs7.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/base64.h"
#include "tests/support/smime_certificates.h"

namespace bench {

// The DER of a mail's body: the baseline starts where the bytes are PKCS#7.
inline std::string DerOfMail(const std::string& mail) {
    std::size_t body = mail.find("\r\n\r\n");
    if (body == std::string::npos) throw std::runtime_error("a generated mail has no body");
    return foundation::Base64Decode(std::string_view(mail).substr(body + 4));
}

class LoadedKey {
public:
    explicit LoadedKey(const test_support::TestCertificate& files)
        : cert_(ReadPem<X509, X509_free>(files.cert_pem, PEM_read_X509)),
          key_(ReadPem<EVP_PKEY, EVP_PKEY_free>(files.key_pem, PEM_read_PrivateKey)) {}

    // The plain bytes of one DER; false when it does not decrypt.
    bool Decrypt(const std::string& der, std::string& plain) const {
        const auto* data = reinterpret_cast<const unsigned char*>(der.data());
        Owned<PKCS7, PKCS7_free> p7(d2i_PKCS7(nullptr, &data, static_cast<long>(der.size())));
        Owned<BIO, BIO_free_all> out(BIO_new(BIO_s_mem()));
        if (!p7 || !out || !PKCS7_decrypt(p7.get(), key_.get(), cert_.get(), out.get(), 0)) return false;
        char* bytes = nullptr;
        long size = BIO_get_mem_data(out.get(), &bytes);
        plain.assign(bytes, static_cast<std::size_t>(size));
        return true;
    }

private:
    template <class T, void (*Free)(T*)>
    struct Deleter {
        void operator()(T* p) const { Free(p); }
    };
    template <class T, void (*Free)(T*)>
    using Owned = std::unique_ptr<T, Deleter<T, Free>>;

    template <class T, void (*Free)(T*), class Read>
    static Owned<T, Free> ReadPem(const std::filesystem::path& path, Read read) {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
        if (!file) throw std::runtime_error("cannot read " + path.string());
        Owned<T, Free> made(read(file.get(), nullptr, nullptr, nullptr));
        if (!made) throw std::runtime_error("cannot load " + path.string());
        return made;
    }

    Owned<X509, X509_free> cert_;
    Owned<EVP_PKEY, EVP_PKEY_free> key_;
};

}  // namespace bench
