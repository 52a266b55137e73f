/*
 * Converts the mail settings record to and from the TAB-field text of "email.dat", and loads or
 * saves that file through the file cipher. The fields carry no names, so EmailParametersText and
 * ReadEmailParametersText must keep the same field order; adding or moving one field shifts every
 * later one. Load deciphers the file and parses it. Save formats the record, enciphers it and
 * replaces the file whole.
 */
#include "mail/form_email_parameters.h"

#include <charconv>

#include "foundation/edition_state.h"
#include "foundation/file_cipher.h"
#include "foundation/file_replacement.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"

namespace mail {
namespace {

// Flags are stored as "1" or "0". The reader takes any field that starts with '1' as set.
const char* Flag(bool set) { return set ? "1" : "0"; }

// The fields of the content in order; past the end every field is empty.
class FieldReader {
public:
    explicit FieldReader(std::string_view content) : content_(content) {}
    // Returns a reference to the one buffer `field_`, which the next call overwrites; Text copies
    // the value so it can be kept.
    const std::string& Next() {
        foundation::GetNextTabField(field_, content_, position_);
        return field_;
    }
    std::string Text() { return Next(); }
    // "1" and "10" read true; "0", "" and "yes" read false.
    bool Flag() { return Next().starts_with('1'); }
    int Port() {
        std::string_view field = Next();
        int value = 0;
        // The whole field must be the digits of a value from 1 to 65535. "587" gives 587, while
        // "25x", "70000" and an empty field give 0.
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc{} || end != field.data() + field.size() || value < 1 || value > 65535) return 0;
        return value;
    }

private:
    std::string_view content_;  // up to the NUL of the deciphered file
    std::size_t position_ = 0;
    std::string field_;
};

}  // namespace

std::string EmailParametersText(const CFormEmailParameters& record) {
    const auto& edition = foundation::CurrentEdition();
    std::string text;
    auto field = [&text](std::string_view value) { foundation::AppendTabField(value, text); };
    field(record.FormPop3Server);
    // The port is written second although it belongs to the general account, and the reader takes
    // it from that same place.
    field(std::to_string(record.SmtpPort));
    field(record.FormAddress);
    field(record.FormUser);
    field(record.FormPassword);
    field(Flag(record.FormUseAuthLogin));
    // Three reserved fields here, and one more after the S/MIME flag, are written empty so that
    // every later field keeps its position.
    for (int reserved = 0; reserved < 3; ++reserved) field("");
    field(record.GeneralPop3Server);
    field(record.SmtpServer);
    field(record.GeneralAddress);
    field(record.GeneralUser);
    field(record.GeneralPassword);
    field(Flag(record.GeneralUseAuthLogin));
    field(Flag(record.UseSmime || (edition.bank_edition && !edition.designer_mode)));
    field("");
    field(record.CertificateName);
    field(record.FtpServer);
    field(record.FtpUser);
    field(record.FtpPassword);
    field(record.SiteRoot);
    field(record.SitePath);
    field(Flag(record.ServerRequiresAuth));
    return text;
}

bool ReadEmailParametersText(std::string_view content, CFormEmailParameters& record) {
    FieldReader fields(content);
    // Fields are read into a fresh record that is moved in only at the end, so a failure leaves
    // `record` untouched.
    CFormEmailParameters read;
    read.FormPop3Server = fields.Text();
    if (read.FormPop3Server.empty()) return false;
    read.SmtpPort = fields.Port();
    read.FormAddress = fields.Text();
    read.FormUser = fields.Text();
    read.FormPassword = fields.Text();
    read.FormUseAuthLogin = fields.Flag();
    for (int reserved = 0; reserved < 3; ++reserved) fields.Next();
    read.GeneralPop3Server = fields.Text();
    read.SmtpServer = fields.Text();
    read.GeneralAddress = fields.Text();
    read.GeneralUser = fields.Text();
    read.GeneralPassword = fields.Text();
    read.GeneralUseAuthLogin = fields.Flag();
    read.UseSmime = fields.Flag();
    fields.Next();
    read.CertificateName = fields.Text();
    read.FtpServer = fields.Text();
    read.FtpUser = fields.Text();
    read.FtpPassword = fields.Text();
    read.SiteRoot = fields.Text();
    read.SitePath = fields.Text();
    read.ServerRequiresAuth = fields.Flag();
    record = std::move(read);
    return true;
}

bool CFormEmailParameters::Load() {
    foundation::EncryptedFile file = foundation::ReadEncryptedFile(kEmailParametersFile, kEmailParametersLimit);
    return file.ok() && ReadEmailParametersText(file.bytes, *this);
}

bool CFormEmailParameters::Save() const {
    // Written by a rename, never in place: Fetchley and Crierbox may be reading the file right now.
    const std::string bytes = foundation::EncryptTextWithFileKey(EmailParametersText(*this));
    return foundation::ReplaceFileWhole(kEmailParametersFile, bytes, foundation::kPrivateFileMode);
}

}  // namespace mail
