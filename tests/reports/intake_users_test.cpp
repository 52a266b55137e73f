// The intake pass with the users of "security.dat": owners by the access rules and notifications by each user's
// address and certificate.
#include "reports/intake_users.h"

#include <gtest/gtest.h>

#include "foundation/file_cipher.h"
#include "foundation/html_field_data.h"
#include "reports/user_security_file.h"
#include "tests/mail/form_intake_fixture.h"
#include "tests/reports/user_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;

// WriteUsers writes the security file in the program folder; state is one UserAccessState that
// each make_users lambda captures, so it lasts across all the passes of a test.
class IntakeUsers : public intake_fixture::IntakeTest {
protected:
    void WriteUsers(const std::vector<reports::UserSecurityRecord>& users) {
        reports_test::WriteUserFile(program / reports::kUserSecurityFileName, users);
    }
    reports::UserAccessState state;
};

TEST_F(IntakeUsers, UserWithACertificateGetsTheReceivedLinesEncrypted) {
    Start(false);
    // notification_users is a list of user names, each ended by a tab.
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) { form.notification_users = "ann\tbob\t"; });
    test_support::TempFolder keys;
    auto ann_certificate =
        test_support::MakeCertificateValidBetween(keys.path(), "ann", "Ann Lee", "20260101000000Z", "20361231000000Z");
    // The certificate file takes the certificate name set on the user below, plus ".der".
    fs::copy_file(ann_certificate.cert_der, site->settings.Certs() / "Ann Cert.der");
    auto ann = reports_test::MakeUser({"ann", {}, {"Loan"}, {}, {}, ""});
    ann.SetEmail("ann.lee@example.test");
    ann.SetCertificateName("Ann Cert");
    auto bob = reports_test::MakeUser({"bob", {}, {"Loan"}, {}, {}, ""});
    bob.SetEmail("bob@example.test");
    WriteUsers({ann, bob});
    make_users = [this](const foundation::CHtmlFormTemplateList& forms) {
        return reports::IntakeUsersFor(state, forms);
    };
    const std::string lines = "Name: Ann Lee\r\nEmail: visitor@example.test\r\nComments: hi\r\n";
    // 303 is the answer the site gives to an accepted post.
    ASSERT_EQ(
        site->PostForm("form_nc.php", {{"Name", "Ann Lee"}, {"Email", "visitor@example.test"}, {"Comments", "hi"}})
            .status,
        303);
    RunPass();
    auto mails = smtp->Mails();
    // One mail per notification user, in the order of the form's list.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"ann.lee@example.test"});
    // The field text is absent from the mail itself and appears only after decrypting with the
    // certificate's key, at the end of the decrypted body.
    EXPECT_EQ(mails[0].data.find("Comments: hi"), std::string::npos);
    std::string decrypted = test_support::OpensslDecryptMail(ann_certificate, mails[0].data);
    EXPECT_TRUE(decrypted.ends_with(lines)) << decrypted;
    EXPECT_EQ(mails[1].rcpt_to, std::vector<std::string>{"bob@example.test"});
    EXPECT_NE(mails[1].data.find("Internet Loan form received from Ann Lee."), std::string::npos);
    ExpectAllTaken();
}

TEST_F(IntakeUsers, UnreadableUserFileKeepsTheMail) {
    Start(false);
    make_users = [this](const foundation::CHtmlFormTemplateList& forms) {
        return reports::IntakeUsersFor(state, forms);
    };
    // A file that cannot be read: a directory in its place stops even root.
    fs::remove(program / reports::kUserSecurityFileName);
    // A directory under the file's name makes the read fail whatever the permissions.
    fs::create_directory(program / reports::kUserSecurityFileName);
    ASSERT_EQ(site->PostForm("form_nc.php", {{"Name", "Ann Lee"}, {"Email", "visitor@example.test"}}).status, 303);
    RunPass();
    // The received mail stays waiting, no record is stored and nothing is sent, so the mail is not
    // lost while the users cannot be read.
    EXPECT_EQ(MailinFiles().size(), 1u);
    EXPECT_FALSE(fs::exists("data/Loan/1"));
    EXPECT_TRUE(smtp->Mails().empty());
}

}  // namespace

namespace {

TEST_F(IntakeUsers, RoundRobinHandsRecordsToEachUserInTurn) {
    Start(false);
    ChangeForm("Loan", [](foundation::CHtmlFormTemplate& form) {
        form.notification_users = "ann\tbob\tcid\t";
        form.round_robin = true;
    });
    std::vector<reports::UserSecurityRecord> users;
    for (const char* name : {"ann", "bob", "cid"}) {
        users.push_back(reports_test::MakeUser({name, {}, {"Loan"}, {}, {}, ""}));
        users.back().SetEmail(std::string(name) + "@office.test");
    }
    WriteUsers(users);
    make_users = [this](const foundation::CHtmlFormTemplateList& forms) {
        return reports::IntakeUsersFor(state, forms);
    };
    // Each post gets its own pass, so the records take the ids 1 to 4 in order.
    for (int post = 0; post < 4; ++post) {
        std::vector<std::pair<std::string, std::string>> fields = {{"Name", "Ann Lee"}, {"Email", "visitor"}};
        // The fourth post brings its own owner value, yet the record still goes to the next user
        // in turn.
        if (post == 3) fields.push_back({"XYZ99_file_owner", "boss"});
        ASSERT_EQ(site->PostForm("form_nc.php", fields).status, 303);
        RunPass();
    }
    std::vector<std::string> owners;
    for (int id = 1; id <= 4; ++id) {
        foundation::CHtmlFieldData record(ReadFileBytes(program / ("data/Loan/" + std::to_string(id) + "/app.txt")));
        std::string owner;
        record.GetFieldValue("XYZ99_file_owner", owner);
        owners.push_back(owner);
    }
    // The turn wraps after the third user, and the posted owner value does not break it: the
    // fourth record and its mail go to the first user again.
    EXPECT_EQ(owners, (std::vector<std::string>{"ann", "bob", "cid", "ann"}));
    std::vector<std::string> notified;
    for (const auto& mail : smtp->Mails()) notified.push_back(mail.rcpt_to.at(0));
    EXPECT_EQ(notified,
              (std::vector<std::string>{"ann@office.test", "bob@office.test", "cid@office.test", "ann@office.test"}));
}

}  // namespace
