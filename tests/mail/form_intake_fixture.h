// A program folder with the forms Loan and Apply, the handler site of handler_site.h, an SMTP peer and one
// intake pass at a time, at the clock 12/11/2026 14:03:09; the progress and messages are recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/company_data.h"
#include "foundation/edition_state.h"
#include "foundation/form_dbase.h"
#include "foundation/form_odbc_base.h"
#include "foundation/form_page_lookup.h"
#include "foundation/form_template.h"
#include "foundation/form_template_list.h"
#include "mail/form_email_parameters.h"
#include "mail/form_intake.h"
#include "mail/intake_progress.h"
#include "mail/plugin_host.h"
#include "mail/site_file_source.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "tests/mail/handler_site.h"
#include "tests/support/current_folder.h"
#include "tests/support/line_client.h"
#include "tests/support/local_time_clock.h"
#include "tests/support/temp_folder.h"

namespace intake_fixture {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Hidden system fields added to every form page of the fixture.
inline constexpr char kSystemPage[] =
    "<input type=\"hidden\" name=\"XYZ99_file_owner\" value=\"\">\n"
    "<input type=\"hidden\" name=\"Double_Opt_In\" value=\"\">\n"
    "<input type=\"hidden\" name=\"File_Seen\" value=\"\">\n"
    "<input type=\"hidden\" name=\"creation_date\" value=\"\">\n"
    "<input type=\"hidden\" name=\"creation_time\" value=\"\">\n";

inline std::string FormPage(const std::string& name_field, bool photo) {
    // The name field's own name varies per form, so Loan and Apply differ in which field holds the
    // name. Only Apply gets the file input.
    return "<html><body><form method=\"POST\">\n<input type=\"text\" name=\"" + name_field +
           "\">\n<input type=\"text\" name=\"Email\">\n<textarea name=\"Comments\"></textarea>\n"
           "<input type=\"checkbox\" name=\"Single_Opt_In\" value=\"ON\">\n" +
           (photo ? "<input type=\"file\" name=\"photo\">\n" : "") + kSystemPage + "</form></body></html>\n";
}

// Records the progress window's calls: "open <title> <maximum>", "step <n>", "close".
class RecordingProgress final : public mail::IntakeProgress {
public:
    // The title and maximum are joined into one event string, so a test compares the whole call
    // sequence as strings.
    void OpenProgress(std::string_view title, int maximum) override {
        events.push_back("open " + std::string(title) + " " + std::to_string(maximum));
    }
    void StepProgress(int count) override { events.push_back("step " + std::to_string(count)); }
    void CloseProgress() override { events.push_back("close"); }
    std::vector<std::string> events;
};

// The clock of the intake tests: 12/11/2026 14:03:09 local time.
inline platform::FakeClock IntakeClock() {
    // Local time, so dates written by the intake come out the same in any time zone.
    return test_support::ClockAtLocalTime(12, 11, 2026, 14, 3, 9);
}

class IntakeTest : public ::testing::Test {
protected:
    // Starts the peers and lays out the program folder; `encrypted` is the site's and the settings' S/MIME.
    void Start(bool encrypted) {
        // The same flag makes the site send encrypted mails and, below, makes the settings expect
        // them.
        site = std::make_unique<handler_site::Site>(encrypted);
        smtp = test_support::StartSmtpPeer(false);
        // The form mailbox is the site's POP3 server on the loopback address, logged in with that
        // server's user and password.
        settings.FormPop3Server = "127.0.0.1:" + std::to_string(site->pop3->port);
        settings.FormAddress = handler_site::kFormAddress;
        settings.FormUser = site->pop3->user;
        settings.FormPassword = site->pop3->password;
        settings.SmtpServer = "127.0.0.1";
        settings.SmtpPort = smtp->port;
        settings.GeneralAddress = "office@example.test";
        // The certificate name is set in both cases but only used when UseSmime is on.
        settings.UseSmime = encrypted;
        settings.CertificateName = handler_site::kCompanyCertificate;
        // Written to the program folder, the current folder, where the intake pass loads it.
        ASSERT_TRUE(settings.Save());
        AddForm("Loan", "Name", false);
        // Apply differs from Loan: its name field is "Applicant" and its page has a photo upload.
        AddForm("Apply", "Applicant", true);
    }

    void AddForm(const std::string& form_name, const std::string& name_field, bool photo) {
        // Creates the folders the page and the configuration are written to. Calling it again for
        // the second form does nothing harmful.
        for (const char* folder : {"srchtm", "Config", "data"}) fs::create_directories(folder);
        WriteFileBytes(fs::path("srchtm") / (form_name + ".htm"), FormPage(name_field, photo));
        foundation::CHtmlFormTemplate form;
        form.name_field = name_field;
        form.contact_field = name_field;
        form.email_field = "Email";
        ASSERT_TRUE(form.SaveConfig(form_name));
    }

    // Changes a saved form's configuration.
    template <typename Change>
    void ChangeForm(const std::string& form_name, Change change) {
        foundation::CHtmlFormTemplate form;
        // Reads the form's configuration as saved, so a change keeps every other setting of the
        // form.
        form.LoadConfig(ReadFileBytes(fs::path("Config") / (form_name + ".txt")));
        change(form);
        ASSERT_TRUE(form.SaveConfig(form_name));
    }

    // One intake pass, as the desktop program runs it.
    void RunPass() {
        // Everything the pass needs is rebuilt from disk, so forms changed with ChangeForm and
        // data written by earlier passes are seen.
        foundation::CHtmlFormTemplateList forms;
        foundation::LoadFormCatalogue(forms);
        foundation::CCompanyData company;
        company.Load();
        foundation::CatalogueOdbcForms odbc_forms(forms);
        // The ODBC base works over this pass's catalogue. Without use_odbc the store gets no base.
        foundation::CFormDBase store(use_odbc ? std::make_unique<foundation::CFormOdbcBase>(odbc_forms) : nullptr);
        if (use_odbc) {
            // The page lookup is set from this catalogue before the SQL store is opened.
            foundation::SetFormPageLookup(foundation::FormPageLookupFor(forms));
            ASSERT_TRUE(store.UseSqlStore(1));
        }
        // Plugins are looked for under the program folder; the other settings are left empty.
        mail::PluginHost plugins(mail::PluginHostSettings{fs::current_path(), {}, {}});
        mail::LocalFolderSiteFileSource local_source(site->WebRoot());
        // Uploads are read from the site's web root unless a test provides its own source.
        mail::SiteFileSource& source = site_source ? *site_source : local_source;
        mail::FormIntakeContext context{.forms = forms,
                                        .store = store,
                                        .company = company,
                                        .plugins = plugins,
                                        .site_files = source,
                                        .progress = progress,
                                        .users = make_users ? make_users(forms) : users,
                                        .before_notification = before_notification,
                                        .fnma_folder = fnma_folder};
        settings.ReceiveFormMail(context);
        // Cleared after the pass so the global lookup does not outlive the catalogue it was built
        // from.
        foundation::SetFormPageLookup(nullptr);
    }

    std::vector<std::string> MailinFiles() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(program.path())) {
            std::string name = entry.path().filename();
            // Only files named "mailin*.txt" directly in the program folder are counted.
            if (name.starts_with("mailin") && name.ends_with(".txt")) names.push_back(name);
        }
        return names;
    }

    std::string Stat() const {
        test_support::LineClient client(site->pop3->port);
        // Reads the greeting before the first command.
        client.ReadLine();
        client.Command("USER " + site->pop3->user);
        client.Command("PASS " + site->pop3->password);
        // A POP3 STAT reply: message count and total size, so "+OK 0 0" means the mailbox is
        // empty.
        std::string stat = client.Command("STAT");
        client.Command("QUIT");
        return stat;
    }

    // Every road ends with an empty mailbox and no mailin file.
    void ExpectAllTaken() const {
        EXPECT_TRUE(MailinFiles().empty());
        EXPECT_EQ(Stat(), "+OK 0 0");
    }

    test_support::TempFolder program;
    // Declared after program, so the current folder is switched only once the temp folder exists,
    // and switched back before it is removed.
    test_support::ScopedCurrentFolder current{program.path()};
    platform::FakeClock clock = IntakeClock();
    // References clock, so it must be declared after it.
    platform::ScopedClock scoped_clock{clock};
    platform::RecordingMessageSink messages;
    // Messages go to the recorder for the whole test.
    platform::ScopedMessageSink scoped_messages{messages};
    // A default edition: neither the bank edition nor designer mode applies.
    foundation::ScopedEdition edition{foundation::EditionState{}};
    std::unique_ptr<handler_site::Site> site;
    std::unique_ptr<test_support::SmtpPeer> smtp;
    mail::CFormEmailParameters settings;
    RecordingProgress progress;
    mail::IntakeUsers users;
    // Users made over the pass's catalogue (the access rules need it); `users` when empty.
    std::function<mail::IntakeUsers(const foundation::CHtmlFormTemplateList&)> make_users;
    mail::SiteFileSource* site_source = nullptr;  // the site folder itself when null
    // Passed unchanged into every pass's context; empty unless a test sets it.
    std::string fnma_folder;
    // Passed to the pass as its before_notification hook; empty unless a test sets it.
    std::function<void(std::string_view address)> before_notification;
    bool use_odbc = false;  // the embedded SQLite ODBC store in place of the text store
};

}  // namespace intake_fixture
