// The mail, FTP and certificate settings of the program folder, kept enciphered in "email.dat".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

struct FormIntakeContext;

inline constexpr char kEmailParametersFile[] = "email.dat";
// A reader takes at most this many bytes of the file.
inline constexpr std::size_t kEmailParametersLimit = 10240;

class CFormEmailParameters {
public:
    // The form mailbox, where the handler scripts deliver submissions.
    std::string FormPop3Server;  // may hold ":port"; stored as typed
    std::string FormAddress;
    std::string FormUser;
    std::string FormPassword;
    bool FormUseAuthLogin = false;
    // The general account, from which the system sends.
    std::string GeneralPop3Server;
    std::string SmtpServer;
    std::string GeneralAddress;
    std::string GeneralUser;
    std::string GeneralPassword;
    int SmtpPort = 0;  // 0: the mail client's default 25
    bool GeneralUseAuthLogin = false;
    bool ServerRequiresAuth = false;
    bool UseSmime = false;  // submissions arrive S/MIME-encrypted
    std::string CertificateName;  // friendly name in the certificate folder
    // The web site's FTP account.
    std::string FtpServer;
    std::string FtpUser;      // empty: asked for at each use
    std::string FtpPassword;  // empty: asked for at each use
    std::string SiteRoot;
    std::string SitePath;

    // Reads "email.dat" of the program folder. False, with the record as it was, when the file is missing,
    // cannot be read, is longer than the limit or its first field is empty.
    bool Load();
    // Writes "email.dat" (mode 0600) by a rename over the old file, so that the other programs reading it
    // find the old settings or the new ones, never an empty file. False when any step failed; the old file
    // is then whole.
    bool Save() const;

    // One intake pass over the form mailbox with these settings (mail/form_intake.h).
    void ReceiveFormMail(FormIntakeContext& context) const;

    bool operator==(const CFormEmailParameters&) const = default;
};

// The plain content of "email.dat": 24 TAB-ended fields. In the bank edition outside designer mode
// `UseSmime` is written "1" whatever the record holds.
std::string EmailParametersText(const CFormEmailParameters& record);

// Fills `record` from plain content (up to its first NUL). False, with the record unchanged, when the first
// field is empty. Missing fields read as empty, 0 and false; a port that is not 1 to 65535 reads 0.
bool ReadEmailParametersText(std::string_view content, CFormEmailParameters& record);

}  // namespace mail
