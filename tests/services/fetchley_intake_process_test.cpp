// The fetchley program's intake pass end to end: a visitor posts to the handler, the mail waits in Dovecot, and
// `fetchley --once` stores it, mails aiosmtpd and tells the notified users' Quillets through "refresh.txt".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/form_template.h"
#include "mail/submission_mail.h"
#include "tests/mail/form_intake_fixture.h"
#include "tests/reports/user_file_fixture.h"
#include "tests/services/fetchley_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

std::string Subject(const test_support::SmtpMail& mail) {
    const std::size_t at = mail.data.find("Subject: ");
    if (at == std::string::npos) return {};
    return mail.data.substr(at + 9, mail.data.find("\r\n", at) - at - 9);
}

class FetchleyIntake : public intake_fixture::IntakeTest {
protected:
    // The Loan fixture: ann and bob notified and allowed to see the record, a confirmation template, a CSV
    // export that Fetchley must not write, and one encrypted submission waiting in Dovecot.
    void StartLoan() {
        Start(true);
        ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) {
            form.notification_users = "ann\tbob\t";
            form.export_folder = "csvout";
        });
        fs::create_directories("csvout");
        fs::create_directories("export/Loan");
        WriteFileBytes("export/Loan/1.txt", "FORMAT=TABWO\r\n{\r\n(\r\nFIELDNAME=Name\r\nCOLUMNNAME=Name\r\n)\r\n}\r\n");
        fs::create_directories("email_confirmations");
        WriteFileBytes("email_confirmations/Loan.txt", "Thank you [Name].");
        std::vector<reports::UserSecurityRecord> users;
        for (const char* name : {"ann", "bob"}) {
            users.push_back(reports_test::MakeUser({name, {}, {"Loan"}, {}, {}, ""}));
            users.back().SetEmail(std::string(name) + "@office.test");
        }
        reports_test::WriteUserFile(program / reports::kUserSecurityFileName, users);
        ASSERT_EQ(site->PostForm("form_nc.php", {{"Name", "Ann Lee"}, {"Email", "ann@example.com"}}).status, 303);
    }

    // One `fetchley --once` in the program folder, with the certificate folder of the site's company.
    int RunFetchley() {
        fetchley_test::FetchleyProcess fetchley(program.path(), site->settings.ConfigHome(), {"--once"});
        const int status = fetchley.Wait(std::chrono::seconds(120));
        output = fetchley.Output();
        return status;
    }

    static std::vector<std::string> StoredRecords(const std::string& form) {
        std::vector<std::string> records;
        if (!fs::exists(fs::path("data") / form)) return records;
        for (auto& entry : fs::recursive_directory_iterator(fs::path("data") / form)) {
            if (entry.path().filename() == "app.txt") records.push_back(ReadFileBytes(entry.path()));
        }
        return records;
    }

    std::string Refresh() const { return fs::exists("refresh.txt") ? ReadFileBytes("refresh.txt") : std::string(); }
    std::string DovecotLog() const { return ReadFileBytes(site->pop3->folder / "dovecot.log"); }

    void ExpectSettingsFileNamedAttachmentDropped(bool encrypted) {
        Start(encrypted);
        const std::string settings_file = ReadFileBytes("email.dat");
        const std::string body = "@@@@@: C:\\inetpub\\site\\email.dat\r\n";
        site->pop3->Deliver(encrypted ? test_support::OpensslEncryptMail(site->company, body, "ATTACHMENT")
                                      : "To: forms@example.test\r\nSubject: ATTACHMENT\r\n\r\n" + body);
        EXPECT_EQ(RunFetchley(), 0);
        EXPECT_EQ(output, "An attachment mail naming no uploaded file was deleted.\n");
        EXPECT_EQ(ReadFileBytes("email.dat"), settings_file);
        EXPECT_TRUE(StoredRecords("Loan").empty());
        EXPECT_TRUE(StoredRecords("Apply").empty());
        EXPECT_TRUE(smtp->Mails().empty());
        ExpectAllTaken();
    }

    std::string output;
};

TEST_F(FetchleyIntake, EncryptedLoanIsStoredConfirmedNotifiedAndHandedToQuillet) {
    StartLoan();
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(output, "");
    const auto records = StoredRecords("Loan");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].starts_with("Name: Ann Lee\r\nEmail: ann@example.com\r\n")) << records[0];
    for (const char* field : {"\r\ncreation_date: ", "\r\ncreation_time: ", "\r\nFile_Seen: ", "\r\nDouble_Opt_In: ",
                              "\r\nXYZ99_file_owner: "}) {
        EXPECT_NE(records[0].find(field), std::string::npos) << field << " in " << records[0];
    }
    const auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"ann@example.com"});
    EXPECT_EQ(Subject(mails[0]), "Internet Form Received");
    EXPECT_EQ(mails[1].rcpt_to, std::vector<std::string>{"ann@office.test"});
    EXPECT_EQ(Subject(mails[1]), "Internet form Loan received from Ann Lee.");
    EXPECT_EQ(mails[2].rcpt_to, std::vector<std::string>{"bob@office.test"});
    EXPECT_EQ(Subject(mails[2]), "Internet form Loan received from Ann Lee.");
    EXPECT_EQ(Refresh(), "ann@office.test\r\nbob@office.test\r\n");
    EXPECT_TRUE(fs::is_empty("csvout"));
    ExpectAllTaken();
    // The refusal tests rely on the log naming each login.
    EXPECT_NE(DovecotLog().find("Login: user=<forms>"), std::string::npos);
}

TEST_F(FetchleyIntake, EmptyNotificationListHandsTheRecordToTheGeneralAddress) {
    StartLoan();
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) { form.notification_users.clear(); });
    // An empty list offers every user who may see the form; with no users the general address is left.
    fs::remove(program / reports::kUserSecurityFileName);
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(StoredRecords("Loan").size(), 1u);
    EXPECT_EQ(Refresh(), "office@example.test\r\n");
    const auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].rcpt_to, std::vector<std::string>{"office@example.test"});
    ExpectAllTaken();
}

TEST_F(FetchleyIntake, SmtpServerDownStillStoresAndTellsBothUsers) {
    StartLoan();
    smtp.reset();  // its port is closed now; the settings still name it
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(StoredRecords("Loan").size(), 1u);
    EXPECT_EQ(Refresh(), "ann@office.test\r\nbob@office.test\r\n");
    ExpectAllTaken();
}

TEST_F(FetchleyIntake, RefreshLinesAreAppendedAfterThoseAlreadyThere) {
    StartLoan();
    WriteFileBytes("refresh.txt", "jbob@office.test\r\n");
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(Refresh(), "jbob@office.test\r\nann@office.test\r\nbob@office.test\r\n");
}

TEST_F(FetchleyIntake, MissingCertificateNameKeepsTheMailAndEndsTheCycleCleanly) {
    StartLoan();
    settings.CertificateName.clear();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(output, "Missing cetificate friendly name\n");
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_TRUE(StoredRecords("Loan").empty());
    EXPECT_TRUE(smtp->Mails().empty());
    EXPECT_EQ(Refresh(), "");
}

// An attachment mail naming "email.dat" (any sender can send one; encrypted it needs only the public
// certificate): the name is not an upload's, so the mail is dropped and the file stays.
TEST_F(FetchleyIntake, AttachmentMailNamingTheSettingsFileIsDroppedAndTheFileKept) {
    ExpectSettingsFileNamedAttachmentDropped(false);
}

TEST_F(FetchleyIntake, EncryptedAttachmentMailNamingTheSettingsFileIsDroppedAndTheFileKept) {
    ExpectSettingsFileNamedAttachmentDropped(true);
}

// The handler's upload of one gif part, left in the site's folder: Fetchley looks for it in the program folder.
TEST_F(FetchleyIntake, AttachmentMailWaitsForItsUploadInTheProgramFolder) {
    Start(true);
    ASSERT_EQ(site->PostMultipart("form_nc.php",
                                  {test_support::FormField("Applicant", "Ann Lee"),
                                   test_support::FormField("Email", "ann@example.com"),
                                   test_support::FormFile("photo", "p.gif", "GIF89a", "image/gif")})
                  .status,
              303);
    const auto uploads = site->Uploads();
    ASSERT_EQ(uploads.size(), 1u);

    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(output, "Some form mails could not be stored and were kept for the next download.\n");
    EXPECT_TRUE(StoredRecords("Apply").empty());
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_TRUE(smtp->Mails().empty());

    const fs::path upload = program / uploads[0].filename();
    fs::rename(uploads[0], upload);
    EXPECT_EQ(RunFetchley(), 0);
    EXPECT_EQ(output, "");
    const auto records = StoredRecords("Apply");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].starts_with("Applicant: Ann Lee\r\nEmail: ann@example.com\r\n")) << records[0];
    EXPECT_EQ(ReadFileBytes("attachments/1.att"), mail::BuildAttachmentBlock("photo", "gif", "GIF89a"));
    EXPECT_FALSE(fs::exists(upload));
    ASSERT_EQ(smtp->Mails().size(), 1u);  // no confirmation template: the notification to the general address
    EXPECT_EQ(Refresh(), "office@example.test\r\n");
    ExpectAllTaken();
}

}  // namespace
