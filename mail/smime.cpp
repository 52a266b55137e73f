/*
 * Encrypts bytes into DER PKCS#7 enveloped data for one named certificate of the certificate
 * folder, and opens such data, or the base64 "smime.p7m" body of a mail, with a key pair of the
 * folder. Each path fetches triple DES, opens the folder and looks up the named certificate, and
 * reports the first failing step as a negative status. SmimeEncrypt and SmimeDecrypt also record
 * every outcome in a per-thread variable, which LastSmimeEncryptStatus and LastSmimeDecryptStatus
 * read. SmimeDecryptionKeys does the folder work once, so a pass over many mails parses the
 * PKCS#12 files a single time.
 */
#include "mail/smime.h"

#include <array>
#include <memory>

#include <openssl/err.h>
#include <openssl/pkcs7.h>

#include "foundation/base64.h"
#include "foundation/text_helpers.h"
#include "platform/certificate_folder.h"

namespace mail {
namespace {

// Per-thread, so concurrent threads never see each other's results; 0 after a success.
thread_local int t_encrypt_status = 0;
thread_local int t_decrypt_status = 0;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct Pkcs7Free {
    void operator()(PKCS7* p7) const { PKCS7_free(p7); }
};
struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct X509StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The fetch error, if any, is cleared so it is not left on this thread's OpenSSL error queue.
std::unique_ptr<EVP_CIPHER, CipherFree> FetchTripleDes() {
    platform::LoadCryptoProviders();
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr));
    ERR_clear_error();
    return cipher;
}

// Every failing path goes through here: it empties the OpenSSL error queue and records the status
// before returning the empty result.
SmimeResult Fail(int& keep, int status) {
    ERR_clear_error();
    keep = status;
    return SmimeResult{status, {}};
}

SmimeResult Done(int& keep, std::string bytes) {
    keep = 0;
    return SmimeResult{0, std::move(bytes)};
}

// Drains a memory BIO in 4096-byte blocks until BIO_read returns 0 or less; the result may hold
// NUL bytes.
std::string ReadAll(BIO* bio) {
    std::string out;
    std::array<char, 4096> block;
    for (;;) {
        int got = BIO_read(bio, block.data(), static_cast<int>(block.size()));
        if (got <= 0) break;
        out.append(block.data(), static_cast<std::size_t>(got));
    }
    return out;
}

// Whether the enveloped message names `certificate` (by issuer and serial) as a recipient.
bool NamesRecipient(PKCS7* p7, X509* certificate) {
    // Only meaningful for enveloped data: d.enveloped is a union member, so the caller checks
    // PKCS7_type_is_enveloped first.
    STACK_OF(PKCS7_RECIP_INFO)* recipients = p7->d.enveloped->recipientinfo;
    for (int i = 0; i < sk_PKCS7_RECIP_INFO_num(recipients); ++i) {
        PKCS7_ISSUER_AND_SERIAL* id = sk_PKCS7_RECIP_INFO_value(recipients, i)->issuer_and_serial;
        if (X509_NAME_cmp(id->issuer, X509_get_issuer_name(certificate)) == 0 &&
            ASN1_INTEGER_cmp(id->serial, X509_get0_serialNumber(certificate)) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int LastSmimeEncryptStatus() { return t_encrypt_status; }
int LastSmimeDecryptStatus() { return t_decrypt_status; }

SmimeResult SmimeEncrypt(std::string_view plain, std::string_view friendly_name) {
    int& status = t_encrypt_status;
    auto cipher = FetchTripleDes();
    if (!cipher) return Fail(status, kSmimeEncryptNoCipher);
    auto folder = platform::CertificateFolder::Open();
    if (!folder) return Fail(status, kSmimeEncryptNoStore);
    const platform::FolderCertificate* recipient = folder->FindCertificateByName(friendly_name);
    if (!recipient) return Fail(status, kSmimeEncryptNoCertificate);

    // The stack only borrows the folder's certificate: sk_X509_free frees the stack and not its
    // elements, and `folder` outlives the encryption.
    std::unique_ptr<STACK_OF(X509), X509StackFree> recipients(sk_X509_new_null());
    BioPtr in(BIO_new_mem_buf(plain.data(), static_cast<int>(plain.size())));
    if (!recipients || !in || !sk_X509_push(recipients.get(), recipient->certificate.get())) {
        return Fail(status, kSmimeEncryptNoMemory);
    }
    // Binary: the bytes go in as they are, with no line-end translation.
    std::unique_ptr<PKCS7, Pkcs7Free> p7(PKCS7_encrypt(recipients.get(), in.get(), cipher.get(), PKCS7_BINARY));
    if (!p7) return Fail(status, kSmimeEncryptFailed);
    unsigned char* der = nullptr;
    // With *der null, i2d_PKCS7 allocates the buffer itself; it is copied into the string and then
    // released with OPENSSL_free.
    int length = i2d_PKCS7(p7.get(), &der);
    if (length <= 0) return Fail(status, kSmimeEncryptFailed);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return Done(status, std::move(bytes));
}

SmimeDecryptionKeys::SmimeDecryptionKeys(std::string_view friendly_name) : friendly_name_(friendly_name) {}

SmimeDecryptionKeys::~SmimeDecryptionKeys() = default;

// Only the first call does the checks; later calls return the cached status, even a failure, so
// the folder's warnings and the "not valid" error appear once per keys object. The cipher is
// fetched only to learn that it exists.
int SmimeDecryptionKeys::Status() {
    if (opened_) return status_;
    opened_ = true;
    if (!FetchTripleDes()) return status_ = kSmimeDecryptNoCipher;
    auto folder = platform::CertificateFolder::Open();
    if (!folder) return status_ = kSmimeDecryptNoStore;
    if (!folder->FindCertificateByName(friendly_name_)) return status_ = kSmimeDecryptNoCertificate;
    folder_ = std::make_unique<platform::CertificateFolder>(std::move(*folder));
    return status_ = 0;
}

const platform::CertificateFolder* SmimeDecryptionKeys::Folder() { return Status() == 0 ? folder_.get() : nullptr; }

SmimeResult SmimeDecrypt(std::string_view encrypted, std::string_view friendly_name) {
    SmimeDecryptionKeys keys(friendly_name);
    return SmimeDecrypt(encrypted, keys);
}

SmimeResult SmimeDecrypt(std::string_view encrypted, SmimeDecryptionKeys& keys) {
    int& status = t_decrypt_status;
    if (int opened = keys.Status(); opened != 0) return Fail(status, opened);
    // Status() was 0 just above, so Folder() returns the cached, non-null folder.
    const platform::CertificateFolder& folder = *keys.Folder();

    const auto* data = reinterpret_cast<const unsigned char*>(encrypted.data());
    // d2i_PKCS7 advances `data`; a parse failure and a PKCS#7 type other than enveloped give the
    // same status.
    std::unique_ptr<PKCS7, Pkcs7Free> p7(d2i_PKCS7(nullptr, &data, static_cast<long>(encrypted.size())));
    if (!p7 || !PKCS7_type_is_enveloped(p7.get())) return Fail(status, kSmimeDecryptNotPkcs7);

    // The key of a replaced certificate still opens the mails sent to it while its file is in the folder.
    const platform::FolderCertificate* pair = nullptr;
    // The first entry in folder order that has a private key and whose issuer and serial appear
    // among the recipients is used; it need not be the named certificate.
    for (const auto& entry : folder.Certificates()) {
        if (entry.key && NamesRecipient(p7.get(), entry.certificate.get())) {
            pair = &entry;
            break;
        }
    }
    if (!pair) return Fail(status, kSmimeDecryptFailed);
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out) return Fail(status, kSmimeDecryptNoMemory);
    if (!PKCS7_decrypt(p7.get(), pair->key.get(), pair->certificate.get(), out.get(), 0)) {
        return Fail(status, kSmimeDecryptFailed);
    }
    return Done(status, ReadAll(out.get()));
}

SmimeResult SmimeDecryptMailBody(std::string& mail_text, std::string_view friendly_name) {
    SmimeDecryptionKeys keys(friendly_name);
    return SmimeDecryptMailBody(mail_text, keys);
}

SmimeResult SmimeDecryptMailBody(std::string& mail_text, SmimeDecryptionKeys& keys) {
    if (foundation::FindStringNoCase(mail_text, "smime.p7m") == std::string::npos) return {kSmimeMailNoP7m, {}};
    // Both searches cover the whole text with ASCII case ignored. The body starts after the first
    // blank line that follows the first "base64"; for "...Encoding: base64\r\n\r\nMIAG...", body
    // points at the M.
    std::size_t base64 = foundation::FindStringNoCase(mail_text, "base64");
    if (base64 == std::string::npos) return {kSmimeMailNoBase64, {}};
    // PHP writes LF line ends.
    std::size_t body = mail_text.find("\r\n\r\n", base64);
    if (body != std::string::npos) {
        body += 4;
    } else if ((body = mail_text.find("\n\n", base64)) != std::string::npos) {
        body += 2;
    } else {
        return {kSmimeMailNoBody, {}};
    }
    while (body < mail_text.size() && (mail_text[body] == '\r' || mail_text[body] == '\n')) ++body;
    // The caller's string is cut from the marker on; the search starts at the body, so a
    // marker-like run earlier in the headers is passed over.
    if (std::size_t end = mail_text.find("\r\n\r\n.\r\n", body); end != std::string::npos) mail_text.resize(end);

    // The decoder skips CR, LF and the POP3 end line "."; what it cannot make sense of, the decryption refuses.
    SmimeResult content = SmimeDecrypt(foundation::Base64Decode(std::string_view(mail_text).substr(body)), keys);
    // Any decrypt failure, the key statuses included, becomes kSmimeMailNotDecrypted; the detailed
    // status stays in LastSmimeDecryptStatus.
    if (!content) return {kSmimeMailNotDecrypted, {}};
    return content;
}

}  // namespace mail
