// The road of one submission: a visitor posts to a filled handler script, php mails it into the Dovecot mailbox,
// and one intake pass downloads, stores, confirms, notifies and archives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "mail/submission_mail.h"
#include "tests/mail/form_intake_fixture.h"

namespace {

namespace fs = std::filesystem;
using intake_fixture::IntakeTest;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

const std::vector<std::pair<std::string, std::string>> kLoanPost = {
    {"Name", "Ann Lee"}, {"Email", "ann@example.test"}, {"Comments", "a\r\n\r\nb"}, {"Single_Opt_In", "ON"},
    {"XYZ99_file_owner", ""}, {"Double_Opt_In", ""}, {"File_Seen", ""}, {"creation_date", ""},
    {"creation_time", ""}};

constexpr char kLoanRecord[] =
    "Name: Ann Lee\r\nEmail: ann@example.test\r\nComments: a\r\n\r\nb\r\nSingle_Opt_In: ON\r\n"
    "creation_date: 12/11/2026\r\ncreation_time: 14:03:09\r\nFile_Seen: \r\nDouble_Opt_In: \r\nXYZ99_file_owner: \r\n";

std::string Subject(const test_support::SmtpMail& mail) {
    std::size_t at = mail.data.find("Subject: ");
    if (at == std::string::npos) return {};
    return mail.data.substr(at + 9, mail.data.find("\r\n", at) - at - 9);
}

std::string Body(const test_support::SmtpMail& mail) {
    std::size_t at = mail.data.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : mail.data.substr(at + 4);
}

class Road : public IntakeTest {
protected:
    // The texts of the records filed under the form.
    static std::vector<std::string> StoredRecords(const std::string& form) {
        std::vector<std::string> records;
        for (auto& entry : fs::recursive_directory_iterator(fs::path("data") / form)) {
            if (entry.path().filename() == "app.txt") records.push_back(ReadFileBytes(entry.path()));
        }
        return records;
    }

    // Until the confirmation templates are wired: a plain confirmation naming the record's Name.
    void ConfirmWithThankYou() {
        steps.confirmation = [](std::string_view form, std::string_view record)
            -> std::optional<std::pair<std::string, bool>> {
            if (form != "Loan") return std::nullopt;
            std::size_t at = record.find("Name: ");
            return std::make_pair("Thank you " + std::string(record.substr(at + 6, record.find('\r', at) - at - 6)) +
                                      ".",
                                  false);
        };
    }

    void ExpectRoadOneMails() {
        auto mails = smtp->Mails();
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
    Start(false);
    ConfirmWithThankYou();
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), kLoanRecord);
    ExpectRoadOneMails();
    EXPECT_EQ(ReadFileBytes("archive/12-11-26-14-03-09-1.txt"), kLoanRecord);
    EXPECT_TRUE(messages.messages.empty());
    ExpectAllTaken();
    EXPECT_EQ(progress.events, (std::vector<std::string>{"open Reading Form Email 1", "close",
                                                         "open Downloading Forms 3", "step 1", "step 1", "step 1",
                                                         "close"}));
}

TEST_F(Road, EncryptedSubmissionGivesTheSameRecord) {
    Start(true);
    ConfirmWithThankYou();
    ASSERT_EQ(site->PostForm("form_nc.php", kLoanPost).status, 303);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Loan/1/app.txt"), kLoanRecord);
    ExpectRoadOneMails();
    ExpectAllTaken();
}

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
    ASSERT_EQ(site->Uploads().size(), 1u);
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Apply/1/app.txt"), kApplyRecord);
    EXPECT_EQ(ReadFileBytes("attachments/1.att"), mail::BuildAttachmentBlock("photo", "gif", "abc"));
    EXPECT_TRUE(site->Uploads().empty());
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);  // no confirmation template: the notification alone
    EXPECT_EQ(Subject(mails[0]), "Internet form Apply received from Ann Lee.");
    ExpectAllTaken();
}

TEST_F(Road, UploadOfAnotherTypeIsAnOrdinarySubmission) {
    Start(false);
    ASSERT_EQ(site->PostMultipart("form_nc.php", ApplyPost("x.png")).status, 303);
    EXPECT_TRUE(site->Uploads().empty());
    RunPass();
    EXPECT_EQ(ReadFileBytes("data/Apply/1/app.txt"), kApplyRecord);
    EXPECT_FALSE(fs::exists("attachments/1.att"));
    ExpectAllTaken();
}

TEST_F(Road, PostedSystemFieldsNeverSurvive) {
    Start(false);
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

TEST_F(Road, LastValueEndingInAPointLineKeepsIt) {
    Start(false);
    ASSERT_EQ(site->PostForm("form_nc.php", {{"Name", "Ann Lee"}, {"Email", "ann@example.test"},
                                             {"Comments", "a\r\n.b"}}).status,
              303);
    RunPass();
    std::string record = ReadFileBytes("data/Loan/1/app.txt");
    EXPECT_NE(record.find("Comments: a\r\n.b\r\nSingle_Opt_In: \r\ncreation_date"), std::string::npos) << record;
}

TEST_F(Road, TwoAddressesInTheEmailFieldGetNoConfirmation) {
    Start(false);
    ConfirmWithThankYou();
    auto post = kLoanPost;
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
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_TRUE(smtp->Mails().empty());
    EXPECT_FALSE(fs::exists("archive"));
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"Some form mails could not be stored and were kept for the next download."});

    fs::remove("data/Loan");
    RunPass();
    EXPECT_EQ(StoredRecords("Loan"), std::vector<std::string>{kLoanRecord});
    EXPECT_EQ(smtp->Mails().size(), 2u);
    EXPECT_EQ(messages.messages.size(), 1u);
    ExpectAllTaken();
}

}  // namespace
