// S/MIME: PKCS#7 enveloped data with triple DES for certificates of the certificate folder, and the
// "smime.p7m" body of a received mail turned back into its content.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class CertificateFolder;
}

namespace mail {

// Status codes of SmimeEncrypt.
inline constexpr int kSmimeEncryptNoCipher = -1;       // triple DES not available from the provider
inline constexpr int kSmimeEncryptNoStore = -2;        // certificate folder missing or unreadable
inline constexpr int kSmimeEncryptNoCertificate = -3;  // no valid certificate of the name
inline constexpr int kSmimeEncryptNoMemory = -6;
inline constexpr int kSmimeEncryptFailed = -7;         // encryption or DER encoding

// Status codes of SmimeDecrypt.
inline constexpr int kSmimeDecryptNoCipher = -1;
inline constexpr int kSmimeDecryptNoStore = -2;
inline constexpr int kSmimeDecryptNoCertificate = -3;
inline constexpr int kSmimeDecryptNotPkcs7 = -4;       // the bytes are not a PKCS#7 enveloped message
inline constexpr int kSmimeDecryptNoMemory = -5;
inline constexpr int kSmimeDecryptFailed = -6;         // no key of the folder opens it

// Codes of SmimeDecryptMailBody.
inline constexpr int kSmimeMailNoP7m = -102;
inline constexpr int kSmimeMailNoBase64 = -103;
inline constexpr int kSmimeMailBadBase64 = -105;     // kept for callers; the decoder skips what it cannot read
inline constexpr int kSmimeMailNotDecrypted = -106;
inline constexpr int kSmimeMailNoBody = -110;          // no empty line after "base64"

struct SmimeResult {
    int status = 0;
    std::string bytes;  // may hold NUL bytes
    explicit operator bool() const { return status == 0; }
};

// Enveloped data (DER) of `plain` for the valid certificate named `friendly_name`.
SmimeResult SmimeEncrypt(std::string_view plain, std::string_view friendly_name);

// The content of DER enveloped data. A valid certificate named `friendly_name` must be in the folder; the
// message is then opened with whichever key pair of the folder it names as a recipient.
SmimeResult SmimeDecrypt(std::string_view encrypted, std::string_view friendly_name);

// The certificate folder opened once for many decryptions (one intake pass): parsing its PKCS#12 files is most
// of a decryption's cost. Nothing is read until the first decryption; then the folder is opened and the
// certificate of the name looked up, once, so their messages ("needs a password", "not valid") appear once and
// a missing folder or certificate is the status of every decryption through these keys. A certificate added or
// renewed afterwards is seen by the next keys (the next pass).
class SmimeDecryptionKeys {
public:
    explicit SmimeDecryptionKeys(std::string_view friendly_name);
    ~SmimeDecryptionKeys();
    SmimeDecryptionKeys(const SmimeDecryptionKeys&) = delete;
    SmimeDecryptionKeys& operator=(const SmimeDecryptionKeys&) = delete;

    // 0, or kSmimeDecryptNoCipher, kSmimeDecryptNoStore or kSmimeDecryptNoCertificate. Opens the folder.
    int Status();
    // The opened folder; null unless Status() is 0.
    const platform::CertificateFolder* Folder();

private:
    std::string friendly_name_;
    bool opened_ = false;
    int status_ = 0;
    std::unique_ptr<platform::CertificateFolder> folder_;
};

// SmimeDecrypt with keys opened beforehand: the same statuses, without opening the folder again.
SmimeResult SmimeDecrypt(std::string_view encrypted, SmimeDecryptionKeys& keys);

// The status of this thread's last SmimeEncrypt and SmimeDecrypt.
int LastSmimeEncryptStatus();
int LastSmimeDecryptStatus();

// The decrypted content of a received mail's "smime.p7m" part (CR LF or LF line ends). `mail_text` is cut
// at the POP3 end marker "\r\n\r\n.\r\n" when it holds one.
SmimeResult SmimeDecryptMailBody(std::string& mail_text, std::string_view friendly_name);
// The same with keys opened beforehand; a mail without an encrypted body opens nothing.
SmimeResult SmimeDecryptMailBody(std::string& mail_text, SmimeDecryptionKeys& keys);

}  // namespace mail
