/*
 * Runs one intake pass over the form mailbox: it downloads POP3 mail into stored files, then
 * handles each file in turn. Handling a file means decrypting it, extracting attachments,
 * identifying the form, stamping the record, choosing an owner and storing the record, or handing
 * it to loan handling or to plug-ins. Confirmation, opt-in and notification mails follow, and then
 * the record is archived. A mail that fails for a cause that may pass is left for the next pass;
 * one that cannot be handled is removed.
 */
#include "mail/form_intake.h"

#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/attachment_store.h"
#include "foundation/company_data.h"
#include "foundation/form_dbase.h"
#include "foundation/form_template_list.h"
#include "foundation/html_field_data.h"
#include "foundation/html_form_record.h"
#include "foundation/record_csv_export.h"
#include "foundation/record_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "foundation/working_files.h"
#include "mail/attachment_extraction.h"
#include "mail/confirmation_templates.h"
#include "mail/email_smime.h"
#include "mail/envelope_address.h"
#include "mail/form_email_parameters.h"
#include "mail/intake_file_names.h"
#include "mail/intake_progress.h"
#include "mail/mail_client.h"
#include "mail/mailin_files.h"
#include "mail/opt_in_commands.h"
#include "mail/opt_in_manager.h"
#include "mail/paypal_record.h"
#include "mail/plugin_host.h"
#include "mail/round_robin.h"
#include "mail/site_file_source.h"
#include "mail/smime.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "platform/process.h"

namespace mail {
namespace {

using foundation::CHtmlFormTemplate;

// Fields the intake assigns itself: a visitor's posted value never survives.
constexpr std::string_view kAssignedFields[] = {"XYZ99_file_owner", "Double_Opt_In", "File_Seen", "creation_date",
                                                "creation_time"};
// Written last, once the round robin has chosen the owner. It is also listed in kAssignedFields,
// so a posted value is stripped first.
constexpr char kOwnerField[] = "XYZ99_file_owner";
// Looked for without case anywhere in the record text; it sends the record to loan handling in the
// mortgage and bank editions.
constexpr char kLoanApplicationMarker[] = "Application_0000";

// Removes every field of that name, continuation lines included.
void RemoveFieldLines(std::string& text, std::string_view name) {
    // The text is moved into the record and taken back afterwards. The loop runs until no line of
    // that name is found, so a field posted twice loses every copy. If the record gives no text
    // back, the result is empty.
    foundation::CHtmlFieldData record(std::move(text));
    while (record.FindFieldLine(name) != std::string::npos) record.RemoveField(name);
    text = record.Text().value_or(std::string());
}

std::string FieldValue(std::string_view text, std::string_view name) {
    std::string value;
    // An empty name yields an empty value without any parsing. The text is copied because the
    // record takes ownership of it.
    if (!name.empty()) foundation::CHtmlFieldData(std::string(text)).GetFieldValue(name, value);
    return value;
}

void AppendFieldLine(std::string& text, std::string_view name, std::string_view value) {
    text.append(name).append(": ").append(value).append("\r\n");
}

// The text after the first empty line (CR LF CR LF, else LF LF); none when there is no empty line.
std::optional<std::string> AfterHeader(std::string_view text) {
    std::size_t at = text.find("\r\n\r\n");
    if (at != std::string_view::npos) return std::string(text.substr(at + 4));
    at = text.find("\n\n");
    if (at != std::string_view::npos) return std::string(text.substr(at + 2));
    return std::nullopt;
}

// The POP3 closing line "." of a downloaded mail; the last field's value would otherwise end with it.
void DropClosingLine(std::string& text) {
    // For example, "a: b\r\n.\r\n" ends with "\n.\r\n" and loses its last three bytes, leaving "a:
    // b\r\n". A mail of only ".\r\n" becomes empty.
    if (text == ".\r\n") {
        text.clear();
    } else if (text.ends_with("\n.\r\n")) {
        text.resize(text.size() - 3);
    } else if (text.ends_with("\n.\n")) {
        text.resize(text.size() - 2);
    }
}

struct LocalStamp {
    std::string date;  // mm/dd/20yy
    std::string time;  // hh:mm:ss
};

// Reads local time from the platform clock. tm_mon counts from 0, so January prints "01"; the year
// keeps only its last two digits, after a fixed "20".
LocalStamp Now() {
    std::time_t now = static_cast<std::time_t>(platform::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char date[48];
    char time[48];
    std::snprintf(date, sizeof date, "%02d/%02d/20%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return {date, time};
}

// Done means the mail was handled and its file removed. Kept means the file stays for a later
// pass. StopPass ends the loop, leaving this file and every later one.
enum class MailOutcome { Done, Kept, StopPass };

class IntakePass {
public:
    IntakePass(const CFormEmailParameters& settings, FormIntakeContext& context)
        : settings_(settings), context_(context) {}

    void Run();

private:
    MailOutcome HandleMail(MailinFile& file);
    // The one SMTP client of every mail the pass sends.
    void PrepareSmtpClient(CMailClient& client, bool honour_server_auth) const;
    void SendConfirmations(const CHtmlFormTemplate& form, std::string_view form_name, std::string_view record_text,
                           std::string_view record_key) const;
    void SendHtmlMail(std::string_view to, std::string_view subject, std::string_view body,
                      bool honour_server_auth) const;
    void SendNotifications(const CHtmlFormTemplate& form, std::string_view form_name, std::string_view record_text,
                           std::string_view received_text, std::string_view recipients,
                           std::string_view fnma_file) const;

    // Must stay declared before keys_, whose initializer reads settings_.CertificateName.
    const CFormEmailParameters& settings_;
    FormIntakeContext& context_;
    // One opening of the certificate folder for every mail of the pass; a certificate added or renewed is used
    // from the next pass on (Fetchley's every five minutes). A missing certificate is reported once per pass.
    SmimeDecryptionKeys keys_{settings_.CertificateName};
};

void IntakePass::Run() {
    const foundation::EditionState& edition = context_.edition;
    // The bank edition outside designer mode does not run without S/MIME, and it stops here,
    // before anything is downloaded.
    if (!settings_.UseSmime && edition.bank_edition && !edition.designer_mode) {
        platform::ShowMessage(kNoSmimeInBankEdition);
        return;
    }
    context_.progress.OpenProgress(kReadingFormEmail, 1);
    {
        // This client lives only for the download.
        CMailClient client;
        if (settings_.FormUseAuthLogin) client.UseAuthLogin = 1;
        // A failed download is not reported: the files already stored are handled in any case.
        client.DownloadPop3Mail(settings_.FormUser, settings_.FormPassword, settings_.FormPop3Server);
    }
    context_.progress.CloseProgress();

    // Counts three steps per stored file, matching keep(3), drop(3) and the three single steps at
    // the end of HandleMail.
    context_.progress.OpenProgress(kDownloadingForms, 3 * CountMailinFiles());
    bool kept = false;
    MailinFileCursor cursor;
    std::string name;
    while (std::optional<MailinFile> file = OpenNextMailinFile(cursor, name)) {
        MailOutcome outcome = HandleMail(*file);
        if (outcome == MailOutcome::StopPass) break;
        if (outcome == MailOutcome::Kept) kept = true;
    }
    context_.progress.CloseProgress();
    if (kept) platform::ShowMessage(kMailsKept);
}

MailOutcome IntakePass::HandleMail(MailinFile& file) {
    const foundation::EditionState& edition = context_.edition;
    IntakeProgress& progress = context_.progress;
    // A kept mail steps over what the rest of its handling would have counted.
    auto keep = [&](int remaining_steps) {
        progress.StepProgress(remaining_steps);
        return MailOutcome::Kept;
    };
    auto drop = [&](int steps) {
        file.Remove();
        progress.StepProgress(steps);
        return MailOutcome::Done;
    };

    std::string downloaded;
    if (!file.ReadAll(downloaded)) return keep(3);
    if (edition.designer_mode) {
        std::string archive = MakeArchiveFileName("mailin.arc");
        if (!archive.empty()) foundation::WriteStringToFile(downloaded, archive);
    }
    DropClosingLine(downloaded);
    // Tested on the raw download. For an attachment mail, `received` stays empty until the
    // extracted record replaces it.
    const bool attachment_mail = IsAttachmentMail(downloaded);
    // Returning StopPass leaves this file and all later ones in place until a certificate name is
    // set.
    if (settings_.UseSmime && settings_.CertificateName.empty()) {
        platform::ShowMessage(kMissingCertificateName);
        return MailOutcome::StopPass;
    }

    std::string text = downloaded;
    std::string received = attachment_mail ? std::string() : downloaded;
    bool decrypted = false;
    if (settings_.UseSmime) {
        std::string mail_text = downloaded;
        SmimeResult plain = SmimeDecryptMailBody(mail_text, keys_);
        if (!plain) {
            int cause = LastSmimeDecryptStatus();
            // Our own certificate or cipher is missing: the mail can be read once that is mended.
            if (plain.status == kSmimeMailNotDecrypted &&
                (cause == kSmimeDecryptNoCipher || cause == kSmimeDecryptNoStore ||
                 cause == kSmimeDecryptNoCertificate)) {
                return keep(3);
            }
            return drop(3);
        }
        text = std::move(plain.bytes);
        decrypted = true;
    }

    std::string attachment_text;
    std::optional<std::string> upload_name;
    bool extracted = false;
    if (attachment_mail) {
        std::string record_text;
        int fetch_code = kSiteFileFetched;
        // The keys are passed only when S/MIME is on. fetch_code reports how fetching the upload
        // from the site went.
        int result = ExtractMailAttachments(text, attachment_text, record_text, settings_.UseSmime ? &keys_ : nullptr,
                                            context_.site_files, &fetch_code);
        if (result == kAttachmentMailBroken) {
            // The dropped mail is noted only when it names no upload.
            if (context_.note_dropped_mail && !AttachmentUploadName(text)) {
                context_.note_dropped_mail(kAttachmentMailWithoutUpload);
            }
            return drop(3);
        }
        if (result == kAttachmentUploadNotFetched) {
            // The upload is still at the source, or may become readable: keep the mail for it. An upload that
            // is gone for good leaves nothing to store.
            if (fetch_code != kSiteFileNotFound || context_.keep_mail_without_upload) return keep(3);
        } else {
            // An upload name is remembered only on this path, so that the site copy can be removed
            // once the record is stored. An upload that is gone for good leaves the name unset.
            upload_name = AttachmentUploadName(text);
        }
        // From here on, the extracted record text stands for both the record and the received
        // text.
        text = record_text;
        received = record_text;
        extracted = true;
    }

    // Only a header block is cut: a plain mail's header, or the header block in front of a decrypted text.
    if (!decrypted && !extracted) {
        if (std::optional<std::string> body = AfterHeader(text)) {
            text = *body;
            received = *body;
        }
    } else if (decrypted && !extracted &&
               platform::EqualsNoCase(std::string_view(text).substr(0, 13), "Content-Type:")) {
        // The first 13 characters are compared without ASCII case. A decrypted text that starts
        // with a MIME header loses that header; one that starts with fields stays whole.
        if (std::optional<std::string> body = AfterHeader(text)) {
            text = *body;
            received = *body;
        }
    }

    // The form; a PayPal notice needs its subject and its first line.
    std::string form_name;
    // Both tests must hold: the raw mail must pass the notice test, and the record must carry the
    // marker field. Otherwise the marker field is removed, so a posted one cannot make a
    // submission pass as a notice.
    const bool paypal = IsPayPalMail(downloaded) && RecordHasField(text, kPayPalBodyMarker);
    if (paypal) {
        form_name = kPayPalFormName;
    } else {
        RemoveFieldLines(text, kPayPalBodyMarker);
        // A failed identification clears any partial name and sends the mail down the no-form
        // path.
        if (!context_.forms.IdentifyForm(text, form_name)) form_name.clear();
    }

    if (form_name.empty()) {
        // A mail with no form may carry an opt-in or opt-out command; anything else goes to the
        // plug-ins as an invalid form. In every case the mail is removed.
        if (text.find(kOptInCommand) != std::string::npos) {
            ConfirmOptInCommand(text, context_.store);
        } else if (text.find(kOptOutCommand) != std::string::npos) {
            ApplyOptOutCommand(text);
        } else {
            context_.plugins.CallOnInvalidForm(received);
        }
        return drop(1);
    }

    CHtmlFormTemplate* form = context_.forms.FindByName(form_name);
    // A notice without the PayPal configuration has no form to be stored under: kept until it is installed.
    if (form == nullptr) return keep(3);
    if (paypal) {
        text = WithPayPalDerivedFields(std::move(text));
    } else {
        // The record is normalized against the form's page; if that fails, the mail is kept.
        std::optional<std::string> normalized = foundation::NormalizeRecordWithForm(form->page_path, text);
        if (!normalized) return keep(3);
        text = std::move(*normalized);
    }
    // Ends the last line so that the stamped fields start on lines of their own. Otherwise "Name:
    // Ann" would run straight into "creation_date".
    if (!text.empty() && !text.ends_with('\n')) text += "\r\n";
    // The assigned fields are stripped and then set fresh, in this order: date, time, File_Seen,
    // Double_Opt_In, and finally the owner once it has been chosen.
    for (std::string_view field : kAssignedFields) RemoveFieldLines(text, field);
    const LocalStamp stamp = Now();
    AppendFieldLine(text, "creation_date", stamp.date);
    AppendFieldLine(text, "creation_time", stamp.time);
    AppendFieldLine(text, "File_Seen", "");
    AppendFieldLine(text, "Double_Opt_In", "");

    // The candidates start as the form's notification users. The callback may change them, and if
    // it returns false the mail is kept.
    std::string candidates = form->notification_users;
    if (context_.users.owner_candidates && !context_.users.owner_candidates(*form, text, candidates)) return keep(3);
    std::string owner;
    // Only a result of 1 counts as an owner chosen; any other result writes an empty owner field.
    if (CRoundRobin().NextOwner(*form, text, form->round_robin, candidates, owner) != 1) owner.clear();
    AppendFieldLine(text, kOwnerField, owner);

    // Storing.
    std::string record_key;
    std::string fnma_file;
    bool no_mails = false;
    // There are three ways to store a record: a mortgage-mode loan application, a bank-edition
    // loan application, and every other record, which goes through the plug-ins and the record
    // store.
    const bool loan_application = foundation::FindStringNoCase(text, kLoanApplicationMarker) != std::string::npos;
    if (edition.mortgage_mode && loan_application) {
        std::string loan_file = MakeLoanAppFileName();
        if (loan_file.empty()) return keep(3);
        // The loan system must not find an application whose record was not filed: the retry writes it again.
        if (!foundation::WriteStringToFile(text, loan_file) ||
            !context_.store.FileRecordUnderForm(record_key, text, form_name, "")) {
            ::unlink(loan_file.c_str());
            return keep(3);
        }
        file.Remove();
    } else if (edition.bank_edition && loan_application) {
        // The record is written to a temp file for the support program. If filing fails, both that
        // file and fnma_file are unlinked.
        std::string record_file = foundation::CreateTempFile("htm");
        if (record_file.empty() || !foundation::WriteStringToFile(text, record_file)) return keep(3);
        if (!context_.fnma_folder.empty()) {
            fnma_file = MakeFnmaFileName(context_.fnma_folder, FieldValue(text, form->name_field));
        }
        if (!context_.store.FileRecordUnderForm(record_key, text, form_name, "")) {
            if (!fnma_file.empty()) ::unlink(fnma_file.c_str());
            ::unlink(record_file.c_str());
            return keep(3);
        }
        file.Remove();
        // The support program starts detached only when there is a fnma_file and the program is
        // executable in the working folder; its full path is built from that folder.
        if (!fnma_file.empty() && ::access(kSupportProgram, X_OK) == 0) {
            std::string program = (std::filesystem::current_path() / kSupportProgram).string();
            platform::StartDetachedProcess({program, record_file, fnma_file});
        }
    } else {
        // The first call may replace the text and returns a token that the second call needs. The
        // second call tells whether a plug-in took the submission.
        PluginStartResult first = context_.plugins.CallOnInternetFormReceived1(form_name, text, received);
        if (first.text) text = *first.text;
        int handled = context_.plugins.CallOnInternetFormReceived2(form_name, text, first.token);
        if (handled == kPluginHandledSubmissionNoMail || handled == kPluginHandledSubmission) {
            // The plug-in took the submission: nothing is stored, and the mail goes, so it is not handed over twice.
            no_mails = handled == kPluginHandledSubmissionNoMail;
            file.Remove();
        } else {
            // Forms with a new file list save a new record; the others file it under the form.
            // Either way, record_key must split into a form and an id, or the mail is kept.
            bool stored = form->new_file_list ? context_.store.SaveNewRecord(form_name, text, record_key)
                                              : context_.store.FileRecordUnderForm(record_key, text, form_name, "");
            std::string key_form;
            std::string record_id;
            if (!stored || !foundation::SplitRecordKey(record_key, key_form, record_id)) return keep(3);
            // Attachments that could not be written stay on the site, where the office can still fetch them.
            const bool attachments_saved = foundation::SaveRecordAttachments(attachment_text, record_id);
            file.Remove();
            if (upload_name && attachments_saved) context_.site_files.Remove(*upload_name);
            // A nonzero result makes the stored record be read again, with one retry, so the mails
            // below use the stored text.
            if (context_.plugins.CallOnInternetFormReceivedSaveComplete(form_name, record_id, text) != 0) {
                std::optional<std::string> again = context_.store.ReadRecord(record_key);
                if (!again) again = context_.store.ReadRecord(record_key);
                if (again) text = std::move(*again);
            }
        }
    }

    if (context_.export_csv) foundation::ExportRecordAsCsvFile(text, form_name, form->export_folder);
    progress.StepProgress(1);
    // A plug-in's no-mail answer skips the mails. After a plug-in has taken the submission,
    // record_key is empty, so no opt-in mail goes out.
    if (!no_mails) SendConfirmations(*form, form_name, text, record_key);

    std::string recipients = candidates;
    // Falls back to the general address, then to the company address. Each is written TAB-ended
    // like an entry of the list, so "a@b" becomes "a@b\t".
    if (recipients.empty() && !settings_.GeneralAddress.empty()) recipients = settings_.GeneralAddress + "\t";
    if (recipients.empty() && !context_.company.info.email.empty()) recipients = context_.company.info.email + "\t";
    progress.StepProgress(1);
    if (!no_mails && !settings_.SmtpServer.empty() && !recipients.empty()) {
        SendNotifications(*form, form_name, text, received, recipients, fnma_file);
    }

    std::string archive = MakeArchiveFileName("archive");
    if (!archive.empty()) foundation::WriteStringToFile(text, archive);
    progress.StepProgress(1);
    return MailOutcome::Done;
}

void IntakePass::PrepareSmtpClient(CMailClient& client, bool honour_server_auth) const {
    // When honoured and required, server authentication takes the place of AUTH LOGIN. A port of 0
    // leaves the client's default.
    if (honour_server_auth && settings_.ServerRequiresAuth) {
        client.UseUserPass = 1;
    } else if (settings_.GeneralUseAuthLogin) {
        client.UseAuthLogin = 1;
    }
    if (settings_.SmtpPort != 0) client.Port = settings_.SmtpPort;
}

void IntakePass::SendHtmlMail(std::string_view to, std::string_view subject, std::string_view body,
                              bool honour_server_auth) const {
    // The body goes into a temp HTML file that is sent as the page. The file is unlinked whether
    // or not writing and sending worked.
    std::string page = foundation::CreateTempHtmlFile();
    if (page.empty()) return;
    if (foundation::WriteStringToFile(body, page)) {
        CMailClient client;
        PrepareSmtpClient(client, honour_server_auth);
        client.SendMessage(settings_.SmtpServer, settings_.GeneralUser, settings_.GeneralPassword,
                           settings_.GeneralAddress, std::string(to), std::string(subject), "", page, true, 0);
    }
    ::unlink(page.c_str());
}

void IntakePass::SendConfirmations(const CHtmlFormTemplate& form, std::string_view form_name,
                                   std::string_view record_text, std::string_view record_key) const {
    // With no e-mail field on the form, or no SMTP server, neither a confirmation nor an opt-in
    // mail is sent.
    if (form.email_field.empty() || settings_.SmtpServer.empty()) return;
    const std::string address = FieldValue(record_text, form.email_field);
    // The address comes from a visitor: one address or no mail at all.
    if (!IsEnvelopeAddress(address)) return;

    const MailTextContext texts{context_.company, context_.forms};
    if (std::optional<ConfirmationMail> mail = BuildConfirmationMail(texts, form_name, record_text)) {
        // An HTML template's body goes through a temp file; a text template's body is sent
        // directly as the message body.
        if (mail->html) {
            SendHtmlMail(address, kConfirmationSubject, mail->body, true);
        } else {
            CMailClient client;
            PrepareSmtpClient(client, true);
            client.SendMessage(settings_.SmtpServer, settings_.GeneralUser, settings_.GeneralPassword,
                               settings_.GeneralAddress, address, kConfirmationSubject, mail->body, "", false, 0);
        }
    }

    const std::string opt_in_field = GetFormOptInPolicy(context_.forms, form_name);
    // The opt-in mail needs a value in the form's opt-in field, a record key, and a double opt-in
    // policy from either the form or the company.
    if (FieldValue(record_text, opt_in_field).empty() || record_key.empty()) return;
    if (!IsDoubleOptIn(form.opt_in_policy, context_.company.info.opt_in_policy)) return;
    if (std::optional<std::string> body = BuildOptInConfirmationMail(texts, form_name, record_text, record_key)) {
        // Sent without honouring the server's authentication setting, so only AUTH LOGIN can
        // apply.
        SendHtmlMail(address, kOptInConfirmationSubject, *body, false);
    }
}

void IntakePass::SendNotifications(const CHtmlFormTemplate& form, std::string_view form_name,
                                   std::string_view record_text, std::string_view received_text,
                                   std::string_view recipients, std::string_view fnma_file) const {
    const std::string name = FieldValue(record_text, form.name_field);
    const std::string subject = "Internet form " + std::string(form_name) + " received from " + name + ".";
    std::string body = "Internet " + std::string(form_name) + " form received from " + name + ".\r\n";
    if (!fnma_file.empty()) body += "Fnma 3.2 file location " + std::string(fnma_file) + "\r\n";
    std::string extra_headers;
    // A form that forwards encrypted sends the received text instead, adding the S/MIME headers
    // when S/MIME and a certificate name are both set.
    if (form.forward_encrypted) {
        body = std::string(received_text);
        if (settings_.UseSmime && !settings_.CertificateName.empty()) extra_headers = std::string(kSmimeHeaderLines);
    }
    // The recipients are TAB fields of the list, and the first empty entry ends the loop.
    for (int n = 0;; ++n) {
        const std::string entry = foundation::GetNthField(n, recipients);
        if (entry.empty()) break;
        std::string address;
        std::string certificate;
        // Without a mapping callback, or when the callback gives no address, the entry itself is
        // used as the address.
        if (context_.users.mail_identity) context_.users.mail_identity(entry, address, certificate);
        if (address.empty()) address = entry;
        if (context_.before_notification) context_.before_notification(address);
        // A recipient with a certificate gets the received text encrypted, and a successful send
        // moves on to the next recipient.
        if (!certificate.empty()) {
            CEmailSMIME smime;
            if (smime.SendEncryptedMail(settings_.GeneralAddress, address, settings_.SmtpServer, subject, received_text,
                                        certificate, settings_.SmtpPort,
                                        settings_.GeneralUseAuthLogin || settings_.ServerRequiresAuth,
                                        settings_.GeneralUser, settings_.GeneralPassword)) {
                continue;
            }
        }
        CMailClient client;
        PrepareSmtpClient(client, true);
        client.ExtraHeaders = extra_headers;
        client.SendMessage(settings_.SmtpServer, settings_.GeneralUser, settings_.GeneralPassword,
                           settings_.GeneralAddress, address, subject, body, "", false, 0);
    }
}

}  // namespace

void CFormEmailParameters::ReceiveFormMail(FormIntakeContext& context) const {
    IntakePass(*this, context).Run();
}

}  // namespace mail
