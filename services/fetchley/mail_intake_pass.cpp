/*
 * Runs one form mail intake pass. It turns the loop's context into the mail library's intake
 * context, adds the pass's own plug-in host and user state, and lets the loaded mail settings
 * receive the mail.
 */
#include "services/fetchley/mail_intake_pass.h"

#include <filesystem>

#include "foundation/edition_state.h"
#include "mail/form_intake.h"
#include "mail/intake_progress.h"
#include "mail/site_file_source.h"
#include "platform/message_sink.h"
#include "reports/intake_users.h"

namespace fetchley {

void MailIntakePass::RunPass(const FetchleyIntakeContext& context) {
    // Without start-up there is no record store to file into.
    if (!context.store) return;
    mail::NoIntakeProgress progress;
    // The current directory is the program folder once start-up has changed into it.
    mail::LocalFolderSiteFileSource uploads(std::filesystem::current_path());
    mail::FormIntakeContext intake{.forms = context.forms,
                                   .store = *context.store,
                                   .company = context.company,
                                   .plugins = plugins_,
                                   .site_files = uploads,
                                   .progress = progress,
                                   .users = reports::IntakeUsersFor(users_, context.forms),
                                   .edition = foundation::CurrentEdition(),
                                   .export_csv = false,
                                   .before_notification = context.before_notification,
                                   // The upload may reach the folder later, or Quillet may fetch it by FTP.
                                   .keep_mail_without_upload = true,
                                   .note_dropped_mail = [](std::string_view line) {
                                       // Each dropped-mail line is shown as a warning.
                                       platform::ShowMessage(line, platform::MessageKind::Warning);
                                   }};
    // The settings loaded when the loop started drive the download and the filing.
    context.settings.ReceiveFormMail(intake);
}

}  // namespace fetchley
