// The intake pass: downloads the form mailbox into mailin files and turns each mail into a stored record with
// its system fields, owner and attachments, then exports, confirms, notifies and archives it. Quillet and
// Fetchley run the same pass, each with its own intake context (CFormEmailParameters::ReceiveFormMail).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/edition_state.h"

namespace foundation {
class CCompanyData;
class CFormDBase;
class CHtmlFormTemplate;
class CHtmlFormTemplateList;
}  // namespace foundation

namespace mail {

class IntakeProgress;
class PluginHost;
class SiteFileSource;

// The messages of the pass, as the user sees them.
inline constexpr char kNoSmimeInBankEdition[] = "Banking software requires SMIME encryption. No forms read";
inline constexpr char kMissingCertificateName[] = "Missing cetificate friendly name";
inline constexpr char kMailsKept[] = "Some form mails could not be stored and were kept for the next download.";
inline constexpr char kReadingFormEmail[] = "Reading Form Email";
inline constexpr char kDownloadingForms[] = "Downloading Forms";
inline constexpr char kConfirmationSubject[] = "Internet Form Received";
inline constexpr char kOptInConfirmationSubject[] = "Opt In Confirmation";
inline constexpr char kPayPalFormName[] = "PAYPAL_TRANSACTION";
// The service's line for an attachment mail whose "@@@@@:" path is no upload of the handler.
inline constexpr char kAttachmentMailWithoutUpload[] = "An attachment mail naming no uploaded file was deleted.";
// The program started for a bank-edition loan application, when it exists in the program folder.
inline constexpr char kSupportProgram[] = "support";

// The users of the program folder. The user library sits above the mail library, so the program hands these in.
struct IntakeUsers {
    // The owner candidates (user names, each followed by a TAB) narrowed by the access rules with the logged-in
    // user's access state. False keeps the mail for a later pass. Empty: the form's list stays.
    std::function<bool(const foundation::CHtmlFormTemplate& form, std::string_view record_text,
                       std::string& candidates)>
        owner_candidates;
    // A user's mail address and certificate name; both empty when the entry names no user. Empty: none.
    std::function<void(std::string_view user, std::string& address, std::string& certificate_name)> mail_identity;
};

struct FormIntakeContext {
    const foundation::CHtmlFormTemplateList& forms;
    foundation::CFormDBase& store;
    const foundation::CCompanyData& company;
    PluginHost& plugins;
    SiteFileSource& site_files;  // where attachment mails' uploads are fetched
    IntakeProgress& progress;
    IntakeUsers users{};
    foundation::EditionState edition = foundation::CurrentEdition();
    bool export_csv = true;
    // Called with every notification recipient's address before the mail to it is sent.
    std::function<void(std::string_view address)> before_notification{};
    // An upload the source reports as not found keeps its mail too (a source that may not see it yet).
    bool keep_mail_without_upload = false;
    // Told of every mail deleted because its attachment path names no upload (the service's log line).
    std::function<void(std::string_view line)> note_dropped_mail{};
    // The FNMA export folder of the bank edition.
    std::string fnma_folder{};
};

}  // namespace mail
