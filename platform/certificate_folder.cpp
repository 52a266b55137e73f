/*
 * Loads every certificate file of a folder into memory. PKCS#12 files give a certificate with its
 * private key, DER, CER, CRT and PEM files give certificates alone, and unusable files are
 * reported as warnings and skipped. Open reads everything at once, after loading the OpenSSL
 * providers; FindCertificateByName then picks the entry of a name that is valid now.
 */
#include "platform/certificate_folder.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/message_sink.h"
#include "platform/user_settings.h"

namespace platform {
namespace {

enum class FileKind { None, Pkcs12, Certificates };

// Decided by the extension alone, ASCII case ignored; files with other extensions are never read.
FileKind KindOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    for (const char* pkcs12 : {".p12", ".pfx"}) {
        if (EqualsNoCase(extension, pkcs12)) return FileKind::Pkcs12;
    }
    for (const char* certificates : {".der", ".cer", ".crt", ".pem"}) {
        if (EqualsNoCase(extension, certificates)) return FileKind::Certificates;
    }
    return FileKind::None;
}

// nullopt when the file cannot be opened or the read fails; an empty file gives an empty string.
std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void Skipped(const std::filesystem::path& file, std::string_view why) {
    ShowMessage("The certificate file " + file.string() + " " + std::string(why) + " and was skipped",
                MessageKind::Warning);
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct Pkcs12Free {
    void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};

void ReadPkcs12(const std::filesystem::path& file, const std::string& bytes, std::vector<FolderCertificate>& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12(nullptr, &data, static_cast<long>(bytes.size())));
    if (!p12) {
        ERR_clear_error();
        Skipped(file, "is not a PKCS#12 file");
        return;
    }
    // Exporters write an empty password either as no password or as an empty one.
    const char* password = nullptr;
    // Without a MAC the file is parsed with no password; with one, whichever password verifies it
    // is used for the parse.
    if (PKCS12_mac_present(p12.get())) {
        if (PKCS12_verify_mac(p12.get(), nullptr, 0)) {
            password = nullptr;
        } else if (PKCS12_verify_mac(p12.get(), "", 0)) {
            password = "";
        } else {
            ERR_clear_error();
            Skipped(file, "needs a password");
            return;
        }
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    if (!PKCS12_parse(p12.get(), password, &key, &certificate, &chain)) {
        ERR_clear_error();
        Skipped(file, "cannot be read");
        return;
    }
    // Only the leaf certificate and its key are kept; the chain is freed at once.
    sk_X509_pop_free(chain, X509_free);
    FolderCertificate entry;
    entry.file = file;
    // Ownership is taken before the null check, so a key found without a certificate is freed on
    // the skip path.
    entry.certificate.reset(certificate);
    entry.key.reset(key);
    if (!certificate) {
        Skipped(file, "holds no certificate");
        return;
    }
    int length = 0;
    // The PKCS#12 friendly name is used when present; otherwise the file stem, so "office.p12"
    // gives "office".
    const unsigned char* alias = X509_alias_get0(certificate, &length);
    entry.friendly_name = (alias && length > 0) ? std::string(reinterpret_cast<const char*>(alias), length)
                                                : file.stem().string();
    out.push_back(std::move(entry));
}

void ReadCertificates(const std::filesystem::path& file, const std::string& bytes,
                      std::vector<FolderCertificate>& out) {
    std::vector<X509Ptr> found;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // A DER file holds one certificate. When that parse fails, the bytes are read as PEM, one
    // certificate after another until none is left, and each gets the file stem as its name.
    if (X509* der = d2i_X509(nullptr, &data, static_cast<long>(bytes.size()))) {
        found.emplace_back(der);
    } else {
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
        while (bio) {
            X509* pem = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
            if (!pem) break;
            found.emplace_back(pem);
        }
    }
    // A failed DER parse, or PEM reading past the last certificate, leaves errors on the queue;
    // they are dropped here.
    ERR_clear_error();
    if (found.empty()) {
        Skipped(file, "holds no certificate");
        return;
    }
    for (auto& certificate : found) {
        FolderCertificate entry;
        entry.file = file;
        entry.friendly_name = file.stem().string();
        entry.certificate = std::move(certificate);
        out.push_back(std::move(entry));
    }
}

std::optional<std::int64_t> Seconds(const ASN1_TIME* time) {
    std::tm parts{};
    if (!time || !ASN1_TIME_to_tm(time, &parts)) return std::nullopt;
    // timegm reads the broken-down time as UTC.
    return static_cast<std::int64_t>(timegm(&parts));
}

}  // namespace

bool LoadCryptoProviders() {
    static OSSL_PROVIDER* legacy = nullptr;
    static OSSL_PROVIDER* standard = nullptr;
    static std::once_flag once;
    // Runs once per process, and every later caller gets the result of that first attempt. Loading
    // any provider explicitly stops OpenSSL from loading the default one by itself, so both are
    // loaded here.
    std::call_once(once, [] {
        legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        standard = OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
        // Unloaded at exit, before OpenSSL's own clean-up, so that nothing of theirs is left behind.
        std::atexit([] {
            if (legacy) OSSL_PROVIDER_unload(legacy);
            if (standard) OSSL_PROVIDER_unload(standard);
        });
    });
    return legacy && standard;
}

std::filesystem::path CertificateFolderPath() { return UserSettingsFolder() / "certs"; }

bool CertificateNamesEqual(std::string_view a, std::string_view b) {
    // Only the first kCertificateNameLength characters count, so two longer names that share that
    // prefix are equal.
    return EqualsNoCase(a.substr(0, kCertificateNameLength), b.substr(0, kCertificateNameLength));
}

bool FolderCertificate::ValidAt(std::int64_t seconds) const {
    auto not_before = Seconds(X509_get0_notBefore(certificate.get()));
    auto not_after = Seconds(X509_get0_notAfter(certificate.get()));
    // Inclusive at both ends; a time that cannot be read makes the certificate invalid.
    return not_before && not_after && *not_before <= seconds && seconds <= *not_after;
}

std::optional<CertificateFolder> CertificateFolder::Open(const std::filesystem::path& folder) {
    LoadCryptoProviders();
    std::vector<FolderEntry> entries;
    // nullopt only when the folder cannot be listed; a folder whose files are all skipped still
    // opens, with no certificates.
    if (!ListFolder(folder.string(), "*", entries)) return std::nullopt;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : entries) {
        const std::filesystem::path file = folder / entry.name;
        std::error_code ignored;
        // Plain files only: a pipe or device of a certificate's name would block the read.
        if (KindOf(file) != FileKind::None && std::filesystem::is_regular_file(file, ignored)) files.push_back(file);
    }

    CertificateFolder result;
    // Entries keep the listing order, which decides which of several matching entries a search
    // finds first.
    for (const auto& file : files) {
        auto bytes = ReadBytes(file);
        if (!bytes) {
            Skipped(file, "cannot be read");
            continue;
        }
        if (KindOf(file) == FileKind::Pkcs12) {
            ReadPkcs12(file, *bytes, result.certificates_);
        } else {
            ReadCertificates(file, *bytes, result.certificates_);
        }
    }
    return result;
}

const FolderCertificate* CertificateFolder::FindCertificateByName(std::string_view name) const {
    std::int64_t now = NowSeconds();
    bool named = false;
    // Returns the first entry of the name that is valid now. The error appears only when the name
    // exists but none of its entries is valid; an unknown name gives null without a message.
    for (const auto& entry : certificates_) {
        if (!CertificateNamesEqual(entry.friendly_name, name)) continue;
        // A renewed certificate may share its name with the expired one before it.
        if (entry.ValidAt(now)) return &entry;
        named = true;
    }
    if (named) {
        ShowMessage("Fatal Error, the certificate " + std::string(name) + " is not valid", MessageKind::Error);
    }
    return nullptr;
}

}  // namespace platform
