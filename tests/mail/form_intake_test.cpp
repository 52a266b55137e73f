// The road of one submission: a visitor posts to a filled handler script, php mails it into the Dovecot mailbox,
// and one intake pass downloads, stores, confirms, notifies and archives it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>

#include "foundation/html_field_data.h"
#include "mail/submission_mail.h"
#include "tests/mail/form_intake_fixture.h"
#include "tests/support/cups_peer.h"
#include "tests/support/odbc_test_sources.h"

namespace {

namespace fs = std::filesystem;
using intake_fixture::IntakeTest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Posted fields in a fixed order: later tests change post[0] (Name), post[1] (Email) and post[2]
// (Comments) by index. Comments holds a blank line, so the record must keep inner line breaks.
// Every system field is posted empty.
const std::vector<std::pair<std::string, std::string>> kLoanPost = {
    {"Name", "Ann Lee"},     {"Email", "ann@example.test"}, {"Comments", "a\r\n\r\nb"},
    {"Single_Opt_In", "ON"}, {"XYZ99_file_owner", ""},      {"Double_Opt_In", ""},
    {"File_Seen", ""},       {"creation_date", ""},         {"creation_time", ""}};

// The exact stored text: posted fields first, then the fields the pass adds. The stamp 12/11/2026
// 14:03:09 is the same moment that names the archive file 12-11-26-14-03-09-1.txt in the tests
// below.
constexpr char kLoanRecord[] =
    "Name: Ann Lee\r\nEmail: ann@example.test\r\nComments: a\r\n\r\nb\r\nSingle_Opt_In: ON\r\n"
    "creation_date: 12/11/2026\r\ncreation_time: 14:03:09\r\nFile_Seen: \r\nDouble_Opt_In: \r\nXYZ99_file_owner: \r\n";

// The 9 skipped characters are the length of "Subject: ". When no line end follows, find gives
// npos and the unsigned subtraction wraps to a huge count, so substr simply runs to the end of the
// data.
std::string Subject(const test_support::SmtpMail& mail) {
    std::size_t at = mail.data.find("Subject: ");
    if (at == std::string::npos) return {};
    return mail.data.substr(at + 9, mail.data.find("\r\n", at) - at - 9);
}

// The body is everything after the first blank line, the split between header and body. The 4
// skips the two line ends, and a mail with no blank line gives an empty body.
std::string Body(const test_support::SmtpMail& mail) {
    std::size_t at = mail.data.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : mail.data.substr(at + 4);
}

// Adds helpers to IntakeTest for reading stored records, installing the confirmation template and
// checking the two mails of one stored submission.
class Road : public IntakeTest {
protected:
    // The texts of the records filed under the form.
    static std::vector<std::string> StoredRecords(const std::string& form) {
        std::vector<std::string> records;
        // Walks every level under data/<form> and keeps each app.txt. The order is unspecified, so
        // callers compare either a single record or a count. The iterator throws if the form
        // folder does not exist.
        for (auto& entry : fs::recursive_directory_iterator(fs::path("data") / form)) {
            if (entry.path().filename() == "app.txt") records.push_back(ReadFileBytes(entry.path()));
        }
        return records;
    }

    // The form Loan's confirmation template.
    void ConfirmWithThankYou() {
        // The [Name] placeholder is what ExpectRoadOneMails later sees filled as "Thank you Ann
        // Lee.".
        fs::create_directories("email_confirmations");
        WriteFileBytes("email_confirmations/Loan.txt", "Thank you [Name].");
    }

    // Checks the mail order: the confirmation to the submitter comes first, then the notification
    // to the office address.
    void ExpectRoadOneMails() {
        auto mails = smtp->Mails();
        // ASSERT_EQ in a void helper returns from the helper only, so the calling test goes on to
        // its next check.
        ASSERT_EQ(mails.size(), 2u);
        EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"ann@example.test"});
        EXPECT_EQ(Subject(mails[0]), "Internet Form Received");
        EXPECT_TRUE(Body(mails[0]).starts_with("Thank you Ann Lee.")) << Body(mails[0]);
        EXPECT_EQ(mails[1].rcpt_to, std::vector<std::string>{"office@example.test"});
        EXPECT_EQ(Subject(mails[1]), "Internet form Loan received from Ann Lee.");
        // The plain layout ends the body with a line end of its own.
        EXPECT_EQ(Body(mails[1]), "Internet Loan form received from Ann Lee.\r\n\r\n");
    }
};

TEST_F(Road, PlainSubmissionIsStoredConfirmedNotifiedAndArchived) {
    // false here and true in the encrypted test below select the two routes a submission can take
    // through the site.
    Start(false);
    ConfirmWithThankYou();
    // 303 is the handler script's redirect after it has accepted and mailed the post.
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), kLoanRecord);
    ExpectRoadOneMails();
    // The archive copy is named from the same stamp as the record's creation fields, followed by
    // the record number 1.
    EXPECT_EQ(ReadFileBytes("archive/12-11-26-14-03-09-1.txt"), kLoanRecord);
    EXPECT_TRUE(messages.messages.empty());
    ExpectAllTaken();
    // One mail counts as 3 units of download progress, taken here as three steps of 1. Three mails
    // give 9, as the test with another certificate shows.
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"open Reading Form Email 1", "close", "open Downloading Forms 3", "step 1",
                                        "step 1", "step 1", "close"}));
}

// The encrypted route must yield byte for byte the same record and the same two mails as the plain
// one.
TEST_F(Road, EncryptedSubmissionGivesTheSameRecord) {
    Start(true);
    ConfirmWithThankYou();
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), kLoanRecord);
    ExpectRoadOneMails();
    ExpectAllTaken();
}

// Multipart post whose only file part takes the given name. A .gif file is kept as an upload on
// the site, while a .png file is not (see the tests below).
std::vector<test_support::FormPart> ApplyPost(const std::string& file_name) {
    using test_support::FormField;
    return {FormField("Applicant", "Ann Lee"), FormField("Email", "ann@example.test"),
            test_support::FormFile("photo", file_name, "abc", "image/gif"), FormField("Comments", "hi"),
            FormField("XYZ99_file_owner", "")};
}
// The page reads back every field it has, the unposted consent box and file input too.
constexpr char kApplyRecord[] =
    "Applicant: Ann Lee\r\nEmail: ann@example.test\r\nComments: hi\r\nSingle_Opt_In: \r\nphoto: \r\n"
    "creation_date: 12/11/2026\r\n"
    "creation_time: 14:03:09\r\nFile_Seen: \r\nDouble_Opt_In: \r\nXYZ99_file_owner: \r\n";

TEST_F(Road, EncryptedUploadIsStoredWithItsAttachmentAndLeavesNothingOnTheSite) {
    Start(true);
    ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("p.gif")).status, 303);
    // The upload waits on the site until a pass fetches it.
    ASSERT_EQ(site->Uploads().size(), 1u);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Apply/1/app.txt"), kApplyRecord);
    // The attachment file takes the record's number, 1, and holds the block built from the field
    // name, the file extension and the content "abc".
    EXPECT_EQ(ReadFileBytes("attachments/1.att"), mail::BuildAttachmentBlock("photo", "gif", "abc"));
    EXPECT_TRUE(site->Uploads().empty());
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);  // no confirmation template: the notification alone
    EXPECT_EQ(Subject(mails[0]), "Internet form Apply received from Ann Lee.");
    ExpectAllTaken();
}

// The record is stored, but its attachments cannot be written: the upload stays on the site, not lost.
TEST_F(Road, AttachmentsThatCannotBeWrittenLeaveTheUploadOnTheSite) {
    Start(true);
    // A plain file named attachments makes that folder impossible to create, so only the
    // attachment write fails.
    WriteFileBytes("attachments", "in the way");
    ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("p.gif")).status, 303);
    ASSERT_EQ(site->Uploads().size(), 1u);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Apply/1/app.txt"), kApplyRecord);
    // Because the attachment was not written, the pass must not remove the upload from the site.
    EXPECT_EQ(site->Uploads().size(), 1u);
    ExpectAllTaken();
}

TEST_F(Road, UploadOfAnotherTypeIsAnOrdinarySubmission) {
    Start(false);
    ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("x.png")).status, 303);
    // A .png file leaves no upload on the site; the photo field ends up empty in the record, the
    // same as kApplyRecord.
    EXPECT_TRUE(site->Uploads().empty());
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Apply/1/app.txt"), kApplyRecord);
    EXPECT_FALSE(fs::exists("attachments/1.att"));
    ExpectAllTaken();
}

// The posted values for the owner, opt-in and seen fields and for creation_date are all replaced:
// the record still equals kLoanRecord, with empty fields and the pass's own stamp.
TEST_F(Road, PostedSystemFieldsNeverSurvive) {
    Start(false);
    // Works on a copy so that kLoanPost stays unchanged for the other tests.
    auto post = kLoanPost;
    for (auto& [name, value] : post) {
        if (name == "XYZ99_file_owner") value = "boss";
        if (name == "Double_Opt_In") value = "ON";
        if (name == "creation_date") value = "01/01/1999";
        if (name == "File_Seen") value = "1";
    }
    ASSERT_EQ(site->PostForm("form_nc.php", post).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), kLoanRecord);
}

// A line that starts with "." is dot-stuffed in mail transfer. Comments is the last posted field
// here, and its ".b" line must come back unstuffed.
TEST_F(Road, LastValueEndingInAPointLineKeepsIt) {
    Start(false);
    ASSERT_EQ(
        site->PostForm("form_nc.php", {{"Name", "Ann Lee"}, {"Email", "ann@example.test"}, {"Comments", "a\r\n.b"}})
            .status,
        303);
    RunPass();
    std::string record = ReadFileBytes("data/Loan/1/app.txt");
    // The form's fields that were not posted follow Comments with empty values.
    EXPECT_NE(record.find("Comments: a\r\n.b\r\nSingle_Opt_In: \r\ncreation_date"), std::string::npos) << record;
}

TEST_F(Road, TwoAddressesInTheEmailFieldGetNoConfirmation) {
    Start(false);
    ConfirmWithThankYou();
    auto post = kLoanPost;
    // post[1] is the Email field. With two addresses in it, no confirmation goes out, only the
    // office notification.
    post[1].second = "ann@example.test bob@example.test";
    ASSERT_EQ(site->PostForm("form_nc.php", post).status, 303);
    RunPass();
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"office@example.test"});
}

TEST_F(Road, StoreFailureKeepsTheMailAndSendsNothingUntilItCanStore) {
    Start(false);
    ConfirmWithThankYou();
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    // The form's record folder is taken by a file: nothing can be stored under it.
    fs::remove_all("data/Loan");
    WriteFileBytes("data/Loan", "in the way");
    RunPass();
    // The mail stays in the download folder; nothing is sent and nothing is archived.
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_TRUE(smtp->Mails().empty());
    EXPECT_FALSE(fs::exists("archive"));
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"Some form mails could not be stored and were kept for the next download."});

    // Once the blocking file is gone, the kept mail is stored on the next pass. StoredRecords is
    // used so the check does not depend on the folder number.
    fs::remove("data/Loan");
    RunPass();
    EXPECT_EQ(StoredRecords("Loan"), std::vector<std::string>{kLoanRecord});
    EXPECT_EQ(smtp->Mails().size(), 2u);
    // Still one message: the second pass added none of its own.
    EXPECT_EQ(messages.messages.size(), 1u);
    ExpectAllTaken();
}

}  // namespace

namespace {

// Adds a test plug-in, a reader for its call log and a builder for raw mails delivered straight to
// the mailbox, bypassing the handler script.
class Pass : public Road {
protected:
    // The plug-in is taken as main.so in the program folder; the source path comes from the build.
    void InstallPlugin() { fs::copy_file(TEST_PLUGIN_INTAKE_PASS_PATH, program / "main.so"); }
    // Keeps each log line containing " name(". The leading space and the bracket stop "
    // OnInternetFormReceived(" from matching a line for OnInternetFormReceived2 or
    // OnInternetFormReceivedSaveComplete. The result is empty when there is no log.
    std::vector<std::string> PluginCalls(const std::string& call) const {
        std::vector<std::string> calls;
        if (!fs::exists(program / "plugin.log")) return calls;
        std::string log = ReadFileBytes(program / "plugin.log");
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            std::string line = log.substr(start, end - start);
            if (line.find(" " + call + "(") != std::string::npos) calls.push_back(line);
            // On a last line with no newline, end is npos: substr takes the rest and start jumps
            // to the end, which stops the loop.
            start = end == std::string::npos ? log.size() : end + 1;
        }
        return calls;
    }
    void PluginTakes(const std::string& answer, std::size_t mails_sent);
    // A minimal mail: two header lines, a blank line, then the body unchanged.
    static std::string PlainMail(const std::string& subject, const std::string& body) {
        return "To: forms@example.test\r\nSubject: " + subject + "\r\n\r\n" + body;
    }
};

// The middle mail is encrypted for a certificate the pass does not hold, so only the two posted
// submissions are stored. All three mails still add up to 9 progress units, and exactly one step
// advances 3 at once.
TEST_F(Pass, ThreeMailsWithOneForAnotherCertificate) {
    Start(true);
    test_support::TempFolder elsewhere;
    auto other = test_support::MakeCertificateValidBetween(elsewhere.path(), "other", "Someone Else", "20260101000000Z",
                                                           "20361231000000Z");
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    site->pop3->Deliver(test_support::OpensslEncryptMail(other, "Name: Zed\r\n", "Form Received"));
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    ASSERT_GE(progress.events.size(), 4u);
    // Index 2 because events 0 and 1 are the mailbox reading open and close, as in the first test.
    EXPECT_EQ(progress.events[2], "open Downloading Forms 9");
    int total = 0;
    for (const std::string& event : progress.events) {
        if (event.starts_with("step ")) total += std::stoi(event.substr(5));
    }
    EXPECT_EQ(total, 9);
    EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), "step 3"), 1);
    EXPECT_EQ(StoredRecords("Loan").size(), 2u);
    ExpectAllTaken();
}

// The certificate folder is read once per pass: its file removed while the pass runs (at the first mail's
// notification) still opens the pass's later mails; the next pass sees it gone and keeps its mail.
TEST_F(Pass, CertificateFolderIsReadOncePerPass) {
    Start(true);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    const fs::path certificate = site->settings.Certs() / "company.p12";
    // The hook runs before each notification, so the certificate disappears right after the first
    // mail is stored. All three are still stored and no message appears.
    before_notification = [&](std::string_view) { fs::remove(certificate); };
    RunPass();
    EXPECT_FALSE(fs::exists(certificate));
    EXPECT_EQ(StoredRecords("Loan").size(), 3u);
    EXPECT_TRUE(messages.messages.empty());
    ExpectAllTaken();

    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    // This pass reads the folder afresh and finds no certificate: the new mail is kept, not
    // stored, and the kept-mails message appears.
    RunPass();
    EXPECT_EQ(StoredRecords("Loan").size(), 3u);
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_EQ(messages.messages, std::vector<std::string>{mail::kMailsKept});
}

TEST_F(Pass, PayPalBodyMarkerWithoutItsSubjectIsAnOrdinaryForm) {
    Start(false);
    // The marker line sits in a mail whose subject is the ordinary form subject.
    site->pop3->Deliver(PlainMail("Form Received", "XXXPAYPAL1: \r\nName: Ann Lee\r\nEmail: ann@example.test\r\n"));
    RunPass();
    auto records = StoredRecords("Loan");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].starts_with("Name: Ann Lee\r\nEmail: ann@example.test\r\n")) << records[0];
    // The marker line is dropped from the stored record, and the record starts at Name.
    EXPECT_EQ(records[0].find("XXXPAYPAL1"), std::string::npos);
    ExpectAllTaken();
}

TEST_F(Pass, AttachmentMailNamingAnotherFileIsDropped) {
    Start(false);
    WriteFileBytes(program / "appids.txt", "41");
    // The attachment name climbs out of its folder towards the program's appids.txt. The pass must
    // leave that file as it was and send nothing.
    site->pop3->Deliver(PlainMail("ATTACHMENT", "@@@@@: ../appids.txt\r\n"));
    RunPass();
    EXPECT_EQ(ReadFileBytes(program / "appids.txt"), "41");
    EXPECT_TRUE(smtp->Mails().empty());
    ExpectAllTaken();
}

// A source that cannot be reached.
class UnreachableSource final : public mail::SiteFileSource {
public:
    // Always reports no connection with empty content. Remove counts its calls and reports
    // failure.
    mail::SiteFileFetch Fetch(const std::string&) override { return {mail::kSiteFileNoConnection, {}}; }
    bool Remove(const std::string&) override {
        ++removed;
        return false;
    }
    int removed = 0;
};

TEST_F(Pass, UploadThatCannotBeReadYetKeepsItsMail) {
    {
        // Labels any failure inside this block.
        SCOPED_TRACE("the company certificate removed");
        Start(true);
        ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("p.gif")).status, 303);
        // Without the company certificate the encrypted upload cannot be read. The mail and the
        // upload both stay, and no record folder is made.
        fs::remove(site->settings.Certs() / "company.p12");
        RunPass();
        EXPECT_EQ(MailinFiles().size(), 1u);
        EXPECT_EQ(site->Uploads().size(), 1u);
        EXPECT_FALSE(fs::exists("data/Apply/1"));
        EXPECT_EQ(messages.messages,
                  std::vector<std::string>{"Some form mails could not be stored and were kept for the next download."});
    }
}

TEST_F(Pass, UploadSourceAnsweringNoConnectionKeepsTheMail) {
    Start(false);
    UnreachableSource unreachable;
    // The pass fetches uploads through this source. The local object outlives RunPass, which runs
    // in the same scope.
    site_source = &unreachable;
    ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("p.gif")).status, 303);
    RunPass();
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_EQ(site->Uploads().size(), 1u);
    // A failed fetch must not lead to removing the upload from the site.
    EXPECT_EQ(unreachable.removed, 0);
    EXPECT_TRUE(smtp->Mails().empty());
}

// The plug-in's second hook takes the submission: nothing is stored, the mail goes, the archive keeps the text.
void Pass::PluginTakes(const std::string& answer, std::size_t mails_sent) {
    Start(false);
    ConfirmWithThankYou();
    InstallPlugin();
    WriteFileBytes(program / "received2.txt", answer);
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_FALSE(fs::exists("data/Loan/1"));
    EXPECT_EQ(ReadFileBytes("archive/12-11-26-14-03-09-1.txt"), kLoanRecord);
    EXPECT_EQ(smtp->Mails().size(), mails_sent);
    ExpectAllTaken();
    // A second pass must neither call the hook again nor send more mails, so the taken mail is not
    // handled twice.
    RunPass();
    EXPECT_EQ(PluginCalls("OnInternetFormReceived2").size(), 1u);
    EXPECT_EQ(smtp->Mails().size(), mails_sent);
}

TEST_F(Pass, PluginTakingTheSubmissionWithoutMails) {
    PluginTakes("3", 0);
}

TEST_F(Pass, PluginTakingTheSubmissionWithMails) {
    PluginTakes("1", 2);
}

TEST_F(Pass, PluginReplacementIsTheStoredRecord) {
    Start(false);
    InstallPlugin();
    // The text the first hook returns replaces the posted record.
    WriteFileBytes(program / "received1.txt", "Name: Zed\r\nEmail: z@example.test\r\n");
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(StoredRecords("Loan"), std::vector<std::string>{"Name: Zed\r\nEmail: z@example.test\r\n"});
    auto saved = PluginCalls("OnInternetFormReceivedSaveComplete");
    ASSERT_EQ(saved.size(), 1u);
    // The save-complete hook gets the form name, the record number and the replaced text,
    // separated by "|".
    EXPECT_NE(saved[0].find("(Loan|1|Name: Zed"), std::string::npos) << saved[0];
}

TEST_F(Pass, UnknownFormsAndCommandsAreHandledAndDeleted) {
    Start(false);
    InstallPlugin();
    // No form has a Colour field, so this mail goes to the invalid-form hook.
    site->pop3->Deliver(PlainMail("Form Received", "Colour: red\r\n"));
    // The query is the URL-encoded opt-out command followed by the address; the site turns it into
    // a command mail.
    ASSERT_EQ(test_support::HttpRequest(site->php->port, "GET",
                                        "/form.php?XXXXXCOMMANDXXXXX=%40%40%40%40%40OPTOUTCOMMAND%40%40%40%40%40"
                                        "ann%40example.test")
                  .status,
              303);
    RunPass();
    auto invalid = PluginCalls("OnInvalidForm");
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_NE(invalid[0].find("Colour: red"), std::string::npos);
    // The opt-out command appends the address to the list with a CRLF, and no mail is sent.
    EXPECT_EQ(ReadFileBytes("optoutlist.txt"), "ann@example.test\r\n");
    EXPECT_TRUE(smtp->Mails().empty());
    ExpectAllTaken();
}

TEST_F(Pass, SettingsThatStopThePass) {
    Start(true);
    // With S/MIME on, an empty certificate name stops the pass before any mail is stored, so both
    // mails stay in the download folder.
    settings.CertificateName.clear();
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Missing cetificate friendly name"});
    EXPECT_EQ(MailinFiles().size(), 2u);
    EXPECT_FALSE(fs::exists("data/Loan/1"));

    messages.messages.clear();
    settings.UseSmime = false;
    // Sets the edition flags only for this scope.
    foundation::ScopedEdition bank({.bank_edition = true, .designer_mode = false, .mortgage_mode = false});
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Banking software requires SMIME encryption. No forms read"});
    // The bank edition without S/MIME refuses to read, so the mail is still in the mailbox, never
    // downloaded.
    EXPECT_EQ(site->pop3->MailCount(), 1u);
}

TEST_F(Pass, MortgageModeWritesTheLoanApplicationAndFilesTheRecord) {
    Start(false);
    foundation::ScopedEdition mortgage({.bank_edition = false, .designer_mode = false, .mortgage_mode = true});
    auto post = kLoanPost;
    // post[2] is Comments; with Application_0000 in it, mortgage mode also writes the record as
    // loanapps/app0.txt.
    post[2].second = "Application_0000";
    ASSERT_EQ(site->PostForm("form_nc.php", post).status, 303);
    RunPass();
    std::string record = ReadFileBytes("data/Loan/1/app.txt");
    EXPECT_NE(record.find("Comments: Application_0000\r\n"), std::string::npos);
    EXPECT_EQ(ReadFileBytes("loanapps/app0.txt"), record);
    ExpectAllTaken();
}

}  // namespace

namespace {

TEST_F(Pass, DesignerModeKeepsTheRawMailAndNewFileListFormsGoUnfiled) {
    Start(false);
    foundation::ScopedEdition designer({.bank_edition = false, .designer_mode = true, .mortgage_mode = false});
    // Changes the Loan form's template for this test only.
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) { form.new_file_list = true; });
    const std::string raw = PlainMail("Form Received", "Name: Ann Lee\r\nEmail: ann@example.test\r\n");
    site->pop3->Deliver(raw);
    RunPass();
    // Designer mode keeps the raw mail as downloaded, including the ".\r\n" line that ends a POP3
    // message.
    EXPECT_EQ(ReadFileBytes("mailin.arc/12-11-26-14-03-09-1.txt"), raw + ".\r\n");
    // The new file list sends the record to data/New-Apps/<n>.txt instead of the form's folder.
    std::string record = ReadFileBytes("data/New-Apps/1.txt");
    EXPECT_TRUE(record.starts_with("Name: Ann Lee\r\nEmail: ann@example.test\r\n")) << record;
    EXPECT_FALSE(fs::exists("data/Loan/1"));
    ExpectAllTaken();
}

TEST_F(Pass, ForwardedNotificationCarriesTheReceivedLines) {
    Start(false);
    // With forwarding on, the notification body is the received lines themselves, not the plain
    // layout.
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) { form.forward_encrypted = true; });
    ASSERT_EQ(
        site->PostForm(
                "form_nc.php",
                {{"Name", "Ann Lee"}, {"Email", "ann@example.test"}, {"Comments", "x\r\n\r\n.y"}, {"Source", "web"}})
            .status,
        303);
    RunPass();
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(Subject(mails[0]), "Internet form Loan received from Ann Lee.");
    // Every posted line as received, the one the form does not have too; no S/MIME headers without S/MIME.
    EXPECT_TRUE(
        Body(mails[0]).starts_with("Name: Ann Lee\r\nEmail: ann@example.test\r\nComments: x\r\n\r\n.y\r\n"
                                   "Source: web\r\n"))
        << Body(mails[0]);
    // Without S/MIME, no smime.p7m part is added.
    EXPECT_EQ(mails[0].data.find("smime.p7m"), std::string::npos);
}

TEST_F(Pass, BankEditionLoanApplicationStartsSupportWithItsFnmaFile) {
    Start(true);
    foundation::ScopedEdition bank({.bank_edition = true, .designer_mode = false, .mortgage_mode = false});
    fnma_folder = (program / "fnma").string();
    fs::create_directories(fnma_folder);
    const fs::path called = program / "support-called.txt";
    // The script writes its two arguments to a temporary file and then renames it. The result file
    // therefore appears only when complete, and the wait loop below cannot read half of it.
    WriteFileBytes(program / "support", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"" + called.string() +
                                            ".tmp\"\nmv \"" + called.string() + ".tmp\" \"" + called.string() + "\"\n");
    // Makes the script executable so the pass can start it.
    fs::permissions(program / "support", fs::perms::owner_all);
    auto post = kLoanPost;
    // The "/" in the name becomes "_" in the .fnm file name (Ann_Lee-0.fnm).
    post[0].second = "Ann/Lee";
    post[2].second = "Application_0000";
    ASSERT_EQ(site->PostForm("form_nc.php", post).status, 303);
    RunPass();
    const std::string fnma = fnma_folder + "/Ann_Lee-0.fnm";
    EXPECT_EQ(ReadFileBytes(fnma), "\r\n");
    std::string record = ReadFileBytes("data/Loan/1/app.txt");
    EXPECT_NE(record.find("Comments: Application_0000\r\n"), std::string::npos);
    // "support" runs on its own; wait for its answer.
    for (int i = 0; i < 600 && !fs::exists(called); ++i) usleep(50000);
    ASSERT_TRUE(fs::exists(called));
    std::string arguments = ReadFileBytes(called);
    // The first argument is a file name relative to the program folder that holds the record; the
    // second is the full .fnm path.
    std::string temp_file = arguments.substr(0, arguments.find('|'));
    EXPECT_EQ(arguments.substr(arguments.find('|') + 1), fnma);
    EXPECT_EQ(ReadFileBytes(program / temp_file), record);
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(Body(mails[0]).starts_with("Internet Loan form received from Ann/Lee.\r\nFnma 3.2 file location " +
                                           fnma + "\r\n"))
        << Body(mails[0]);
    ExpectAllTaken();
}

}  // namespace

namespace {

TEST_F(Road, PlainSubmissionOnTheOdbcStore) {
    Start(false);
    // A SQLite database in the program folder, named in VexilSQL.dat so the store can find it.
    test_support::OdbcTestDatabase database(test_support::OdbcDriverKind::Sqlite, program.path());
    WriteFileBytes(program / "VexilSQL.dat", database.Name());
    {
        // The form's table, as making the form on the ODBC store creates it.
        foundation::CHtmlFormTemplateList forms;
        // The form page lookup is set only while the table is created and cleared afterwards, the
        // same order used in the read-back below.
        foundation::LoadFormCatalogue(forms);
        foundation::CatalogueOdbcForms odbc_forms(forms);
        foundation::SetFormPageLookup(foundation::FormPageLookupFor(forms));
        foundation::CFormOdbcBase odbc(odbc_forms);
        ASSERT_TRUE(odbc.Connect());
        ASSERT_EQ(odbc.CreateFormTable("Loan"), 0);
        foundation::SetFormPageLookup(nullptr);
    }
    use_odbc = true;
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    // With use_odbc the record goes to the table, and no record file is written.
    EXPECT_FALSE(fs::exists("data/Loan/1"));
    foundation::CHtmlFormTemplateList forms;
    foundation::LoadFormCatalogue(forms);
    foundation::CatalogueOdbcForms odbc_forms(forms);
    foundation::CFormDBase store(std::make_unique<foundation::CFormOdbcBase>(odbc_forms));
    foundation::SetFormPageLookup(foundation::FormPageLookupFor(forms));
    // Reads the rows stored under Loan.
    ASSERT_TRUE(store.UseSqlStore(1));
    store.BeginEnumeration(false, "Loan");
    std::string key;
    std::optional<std::string> row = store.NextRecord(key);
    ASSERT_TRUE(row.has_value());
    // The row key is the form name and the record number, joined by a backslash.
    EXPECT_EQ(key, "Loan\\1");
    foundation::CHtmlFieldData stored(*row);
    foundation::CHtmlFieldData expected(std::string{kLoanRecord});
    // Compares field by field instead of byte by byte: each field must exist in the row and hold
    // the same value as kLoanRecord.
    for (const char* name : {"Name", "Email", "Comments", "Single_Opt_In", "creation_date", "creation_time",
                             "File_Seen", "Double_Opt_In", "XYZ99_file_owner"}) {
        std::string value;
        std::string wanted;
        EXPECT_TRUE(stored.GetFieldValue(name, value)) << name << " in " << *row;
        expected.GetFieldValue(name, wanted);
        EXPECT_EQ(value, wanted) << name;
    }
    // Exactly one row was stored.
    EXPECT_FALSE(store.NextRecord(key).has_value());
    foundation::SetFormPageLookup(nullptr);
    ExpectAllTaken();
}

}  // namespace

namespace {

// The digits of the first "@@@@@OPTINCOMMAND@@@@@" link in a mail (its HTML part is quoted-printable).
std::string OptInKeyIn(std::string mail_data) {
    // Undoes quoted-printable soft line breaks, so a link split across lines becomes whole again.
    for (std::size_t at = mail_data.find("=\r\n"); at != std::string::npos; at = mail_data.find("=\r\n", at)) {
        mail_data.erase(at, 3);
    }
    // Turns each "=3D" into "=". The search resumes at at+1, so "=3D3D" becomes "=3D" and is not
    // decoded a second time.
    for (std::size_t at = mail_data.find("=3D"); at != std::string::npos; at = mail_data.find("=3D", at + 1)) {
        mail_data.replace(at, 3, "=");
    }
    const std::string marker = "https://www.example.test/form.php?XXXXXCOMMANDXXXXX=@@@@@OPTINCOMMAND@@@@@";
    std::size_t at = mail_data.find(marker);
    if (at == std::string::npos) return {};
    std::size_t start = at + marker.size();
    std::size_t end = start;
    while (end < mail_data.size() && std::isdigit(static_cast<unsigned char>(mail_data[end]))) ++end;
    return mail_data.substr(start, end - start);
}

TEST_F(Road, DoubleOptInIsConfirmedByItsLinkOnce) {
    Start(false);
    ConfirmWithThankYou();
    foundation::CCompanyData company;
    company.Load();
    // The site address is the prefix of the opt-in link that OptInKeyIn looks for.
    company.info.web_site = "https://www.example.test";
    ASSERT_TRUE(company.Save());
    WriteFileBytes("email_confirmations/OptInConfirmation.htm",
                   "<html><body>Please confirm: <a href=\"[OPTINSCRIPT]\">here</a></body></html>");
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) { form.opt_in_policy = "Double Opt In"; });
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    auto mails = smtp->Mails();
    // Three mails in order: the confirmation, the opt-in request (mails[1]) and the office
    // notification.
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(Subject(mails[1]), "Opt In Confirmation");
    EXPECT_EQ(mails[1].rcpt_to, std::vector<std::string>{"ann@example.test"});
    const std::string key = OptInKeyIn(mails[1].data);
    ASSERT_EQ(key.size(), 12u) << mails[1].data;  // behind https://www.example.test/form.php

    const std::string link = "/form.php?XXXXXCOMMANDXXXXX=%40%40%40%40%40OPTINCOMMAND%40%40%40%40%40" + key;
    ASSERT_EQ(test_support::HttpRequest(site->php->port, "GET", link).status, 303);
    // Following the link leaves a command on the site, and the next pass sets Double_Opt_In to ON
    // in the stored record.
    RunPass();
    std::string confirmed = ReadFileBytes("data/Loan/1/app.txt");
    EXPECT_NE(confirmed.find("Double_Opt_In: ON\r\n"), std::string::npos) << confirmed;
    ExpectAllTaken();

    // A second click changes neither the record nor the number of mails.
    ASSERT_EQ(test_support::HttpRequest(site->php->port, "GET", link).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), confirmed);
    EXPECT_EQ(smtp->Mails().size(), 3u);
    ExpectAllTaken();
}

}  // namespace

namespace {

TEST_F(Road, VerifiedPaymentIsStoredUnfiledWithItsProductsAndPrinted) {
    Start(true);
    auto cups = test_support::StartCupsPeer();
    // Points printing at the test print server for this scope.
    test_support::ScopedCupsServer printer(*cups);
    fs::copy_file(fs::path(LEDGERWELL_SOURCE_DIR) / "package" / "paypal" / "PAYPAL_TRANSACTION.txt",
                  "Config/PAYPAL_TRANSACTION.txt");
    // The listener's verification request is answered with VERIFIED.
    handler_site::Verifier verifier("VERIFIED");
    handler_site::PointListenerAt(*site, verifier);
    ASSERT_EQ(site->PostForm("paypal_listener.php", handler_site::PaymentNotice("Completed")).status, 200);
    RunPass();
    std::string record = ReadFileBytes("data/New-Apps/1.txt");
    EXPECT_NE(record.find("PAYPALXXX_full_name: Ann Lee\r\n"), std::string::npos) << record;
    // Items are stored as one tab-separated product line, while the raw notice fields are dropped.
    EXPECT_NE(record.find("PAYPALXXX_product_list: Widget\tW1\tColor\tRed\t\t\t2\t\r\n"), std::string::npos) << record;
    for (const char* gone : {"item_name1", "charset", "verify_sign"}) {
        EXPECT_EQ(record.find(gone), std::string::npos) << gone << " in " << record;
    }
    EXPECT_NE(ReadFileBytes("paypal_products.txt").find("Widget\tW1\t"), std::string::npos);
    // The verified payment is also printed, as a single job.
    auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "PayPal form received");
    ExpectAllTaken();
}

}  // namespace

namespace {

TEST_F(Pass, LoanApplicationWhoseRecordCannotBeFiledLeavesNoLoanFile) {
    Start(false);
    foundation::ScopedEdition mortgage({.bank_edition = false, .designer_mode = false, .mortgage_mode = true});
    auto post = kLoanPost;
    post[2].second = "Application_0000";
    ASSERT_EQ(site->PostForm("form_nc.php", post).status, 303);
    // The blocking file stops the record from being filed, and no loan file may be written before
    // the record is stored.
    fs::remove_all("data/Loan");
    WriteFileBytes("data/Loan", "in the way");
    RunPass();
    EXPECT_FALSE(fs::exists("loanapps/app0.txt"));
    EXPECT_EQ(MailinFiles().size(), 1u);
    fs::remove("data/Loan");
    RunPass();
    // Once the record is stored, app0 is written and no app1 appears: the failed attempt did not
    // use up a loan file number.
    EXPECT_TRUE(fs::exists("loanapps/app0.txt"));
    EXPECT_FALSE(fs::exists("loanapps/app1.txt"));
    ExpectAllTaken();
}

}  // namespace
