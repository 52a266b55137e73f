// S/MIME against the openssl tool, php-cli (as the handler scripts encrypt) and a mail downloaded from Dovecot.
#include "mail/smime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "mail/email_smime.h"
#include "mail/mail_client.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "tests/support/current_folder.h"
#include "tests/support/peers.h"
#include "tests/support/smime_certificates.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using test_support::TestCertificate;

// The form text with CR LF line ends; every successful decryption must give back exactly these
// bytes, so a change to one line end fails the comparisons.
constexpr char kPlain[] = "name: Ann Lee\r\nemail: ann@example.com\r\n";
// Name of the company certificate; it is passed to ExportPkcs12 for each .p12 file and to every
// decrypt and encrypt call, and the tests also pass it in lower and upper case and still expect
// the certificate to be found.
constexpr char kCompany[] = "Test Company Forms";

// Certificates made once for the whole suite, since making them is slow; reached through g_made
// because gtest's suite hooks are static.
struct Made {
    test_support::TempFolder folder;
    TestCertificate company;   // "forms.p12", valid for 30 days
    TestCertificate expiring;  // valid for one day: expired at the tests' clock
    TestCertificate other;     // a certificate whose key the folder does not hold
    TestCertificate ann;       // a user's certificate, in the folder as "Ann.der"
};
// Set by SetUpTestSuite and deleted by TearDownTestSuite, so it may be dereferenced only inside
// the tests of SmimeTest.
Made* g_made = nullptr;

class SmimeTest : public ::testing::Test {
protected:
    // Makes all four certificates in the suite's own temporary folder; the last argument is the
    // validity in days. The fake clock runs 48 hours ahead, so the one-day certificate has expired
    // and the 30-day ones are valid.
    static void SetUpTestSuite() {
        g_made = new Made;
        auto at = g_made->folder.path();
        g_made->company = test_support::MakeCertificate(at, "company", "Forms", 30);
        g_made->expiring = test_support::MakeCertificate(at, "expiring", "Old Forms", 1);
        g_made->other = test_support::MakeCertificate(at, "other", "Someone Else", 30);
        g_made->ann = test_support::MakeCertificate(at, "ann", "Ann Lee", 30);
    }
    static void TearDownTestSuite() {
        delete g_made;
        g_made = nullptr;
    }

    // Each test gets a fresh certificate folder holding one valid key of kCompany as forms.p12;
    // tests that need another layout remove this file first.
    void SetUp() override {
        test_support::ExportPkcs12(g_made->company, Certs() / "forms.p12", kCompany);
    }

    fs::path Certs() const { return settings_.Certs(); }

    // The members are built in declaration order, so clock_ and sink_ exist before the scoped
    // objects that install them, and the scoped objects are destroyed first.
    test_support::ScopedCertificateFolder settings_;
    // Now plus 48 hours is past the one-day certificate's end but well inside the 30 days of the
    // others.
    platform::FakeClock clock_{std::chrono::system_clock::now() + std::chrono::hours(48)};
    platform::ScopedClock scoped_clock_{clock_};
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scoped_sink_{sink_};
};

// Puts a CR before each LF, e.g. "a\nb\n" becomes "a\r\nb\r\n"; text that already holds CR LF
// would come out with "\r\r\n", so the input must use LF only.
std::string WithCrLf(const std::string& lf_text) {
    std::string out;
    for (char c : lf_text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The Dovecot POP3 peer delivers one mail, and the client stores it as mailin1.txt in the current
// folder, which is moved to a temporary folder for the test.
TEST_F(SmimeTest, MailEncryptedByTheOpensslToolDecryptsAfterDownloadFromDovecot) {
    auto pop3 = test_support::StartPop3Peer();
    pop3->Deliver(test_support::OpensslEncryptMail(g_made->company, kPlain, "Form Received"));
    test_support::TempFolder program_folder;
    test_support::ScopedCurrentFolder in_folder(program_folder.path());
    mail::CMailClient client;
    ASSERT_EQ(client.DownloadPop3Mail(pop3->user, pop3->password, pop3->host + ":" + std::to_string(pop3->port)),
              mail::kMailOk);
    std::string mailin = test_support::ReadFileBytes("mailin1.txt");
    ASSERT_NE(mailin.find("\r\n\r\n.\r\n"), std::string::npos) << "the download keeps the end line";

    // The name is given in lower case; the certificate is still found.
    auto content = mail::SmimeDecryptMailBody(mailin, "test company forms");
    EXPECT_EQ(content.status, 0);
    EXPECT_EQ(content.bytes, kPlain);
    // The call changes mailin itself: after it, no "\r\n." is left, so the mail was cut at the end
    // marker.
    EXPECT_EQ(mailin.find("\r\n."), std::string::npos) << "cut at the end marker";
    // A successful decryption reports nothing to the message sink.
    EXPECT_TRUE(sink_.messages.empty());
}

// Each case is a variant of one encrypted mail that must still decrypt to kPlain with status 0.
TEST_F(SmimeTest, MailBodiesThatDecrypt) {
    std::string tool = test_support::OpensslEncryptMail(g_made->company, kPlain, "Form Received");
    // The trailing empty lines are trimmed to a single final CR LF, e.g. "...AA\r\n\r\n\r\n"
    // becomes "...AA\r\n", so each case can add its own ending.
    std::string crlf = WithCrLf(tool);
    while (crlf.ends_with("\r\n\r\n")) crlf.resize(crlf.size() - 2);
    struct Case {
        const char* what;
        std::string mail;
    } cases[] = {
        {"tool output, LF line ends", tool},
        {"php-cli for cert.der", test_support::PhpEncryptMail(g_made->company.cert_der, kPlain, "Form Received")},
        {"last base64 line, then the end line", crlf + ".\r\n"},
        {"end marker after an empty line", crlf + "\r\n.\r\n"},
        {"header names in other case", [&] {
             // Upper-cases every "smime.p7m" and "base64" in the mail, so the case passes only if
             // these words are matched without regard to case.
             std::string mail = crlf;
             for (auto* word : {"smime.p7m", "base64"}) {
                 std::string upper = word;
                 for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 // The search starts from the front each time; this ends because the upper-case
                 // replacement has the same length and no longer matches the lower-case word.
                 for (auto at = mail.find(word); at != std::string::npos; at = mail.find(word)) {
                     mail.replace(at, upper.size(), upper);
                 }
             }
             return mail;
         }()},
    };
    // On failure the whole mail is printed to show which variant broke.
    for (auto& c : cases) {
        auto content = mail::SmimeDecryptMailBody(c.mail, kCompany);
        EXPECT_EQ(content.status, 0) << c.what << "\n" << c.mail;
        EXPECT_EQ(content.bytes, kPlain) << c.what;
    }
}

// Two files of the same name: a.p12 holds the expired certificate and b.p12 a valid one. Mail made
// for the expired one still opens, with nothing reported. With only a.p12,
// DecryptionNeedsAValidCertificateOfTheName expects failure.
TEST_F(SmimeTest, MailForAReplacedCertificateStillOpensWhileItsFileIsInTheFolder) {
    fs::remove(Certs() / "forms.p12");
    test_support::ExportPkcs12(g_made->expiring, Certs() / "a.p12", kCompany);
    test_support::ExportPkcs12(g_made->company, Certs() / "b.p12", kCompany);
    std::string mail = test_support::OpensslEncryptMail(g_made->expiring, kPlain, "Form Received");
    auto content = mail::SmimeDecryptMailBody(mail, kCompany);
    EXPECT_EQ(content.status, 0);
    EXPECT_EQ(content.bytes, kPlain);
    EXPECT_TRUE(sink_.messages.empty());
}

// Each broken mail must give its own status and empty bytes, and none of these failures is
// reported to the sink.
TEST_F(SmimeTest, MailBodiesThatFail) {
    std::string for_other = test_support::OpensslEncryptMail(g_made->other, kPlain, "Form Received");
    // The S/MIME header that the checks look for; the cases combine it with or without the base64
    // line and the empty line.
    const std::string p7m_header =
        "Content-Type: application/x-pkcs7-mime; smime-type=enveloped-data; name=\"smime.p7m\"\r\n";
    struct Case {
        const char* what;
        std::string mail;
        int code;
    } cases[] = {
        {"encrypted for another certificate", for_other, mail::kSmimeMailNotDecrypted},
        {"base64 without smime.p7m",
         "To: forms@example.com\r\nContent-Transfer-Encoding: base64\r\n\r\nTWFu\r\n", mail::kSmimeMailNoP7m},
        {"smime.p7m without base64", "To: forms@example.com\r\n" + p7m_header + "\r\nTWFu\r\n",
         mail::kSmimeMailNoBase64},
        {"no empty line after base64",
         "To: forms@example.com\r\n" + p7m_header + "Content-Transfer-Encoding: base64\r\nTWFu\r\n",
         mail::kSmimeMailNoBody},
        {"base64 that is no PKCS#7 message",
         "To: forms@example.com\r\n" + p7m_header + "Content-Transfer-Encoding: base64\r\n\r\nTWFu\r\n",
         mail::kSmimeMailNotDecrypted},
    };
    for (auto& c : cases) {
        auto content = mail::SmimeDecryptMailBody(c.mail, kCompany);
        EXPECT_EQ(content.status, c.code) << c.what;
        EXPECT_TRUE(content.bytes.empty()) << c.what;
    }
    EXPECT_TRUE(sink_.messages.empty());
}

// Each failing step of SmimeDecrypt has its own status, and LastSmimeDecryptStatus must return the
// status of the most recent call.
TEST_F(SmimeTest, DecryptStatusNamesTheFailingStep) {
    // DER bytes enveloped for the certificate of kCompany, used as input by the cases below.
    std::string der = mail::SmimeEncrypt(kPlain, kCompany).bytes;
    ASSERT_FALSE(der.empty());
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        int status;
    } cases[] = {
        {"no certificate of the name", der, "nobody", mail::kSmimeDecryptNoCertificate},
        {"not a PKCS#7 message", "not DER at all", kCompany, mail::kSmimeDecryptNotPkcs7},
        {"cut message", der.substr(0, der.size() / 2), kCompany, mail::kSmimeDecryptNotPkcs7},
        {"decrypts", der, "TEST COMPANY FORMS", 0},
    };
    for (auto& c : cases) {
        auto result = mail::SmimeDecrypt(c.bytes, c.name);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(mail::LastSmimeDecryptStatus(), c.status) << c.what;
    }
    EXPECT_EQ(mail::SmimeDecrypt(der, kCompany).bytes, kPlain);

    // With the whole certificate folder gone, both directions report a missing store rather than a
    // missing certificate.
    fs::remove_all(Certs());
    EXPECT_EQ(mail::SmimeDecrypt(der, kCompany).status, mail::kSmimeDecryptNoStore);
    EXPECT_EQ(mail::SmimeEncrypt(kPlain, kCompany).status, mail::kSmimeEncryptNoStore);
    EXPECT_EQ(mail::LastSmimeEncryptStatus(), mail::kSmimeEncryptNoStore);
}

// With only the expired certificate of the name, the mail fails and the decrypt status is the one
// for no certificate. The sink gets exactly one message, with the name as exported.
TEST_F(SmimeTest, DecryptionNeedsAValidCertificateOfTheName) {
    fs::remove(Certs() / "forms.p12");
    test_support::ExportPkcs12(g_made->expiring, Certs() / "a.p12", kCompany);
    std::string mail = test_support::OpensslEncryptMail(g_made->expiring, kPlain, "Form Received");
    auto content = mail::SmimeDecryptMailBody(mail, kCompany);
    EXPECT_EQ(content.status, mail::kSmimeMailNotDecrypted);
    EXPECT_EQ(mail::LastSmimeDecryptStatus(), mail::kSmimeDecryptNoCertificate);
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"Fatal Error, the certificate Test Company Forms is not valid"});
}

// Keys opened beforehand read the folder at their first decryption and never again: its problems are told once,
// and a folder emptied afterwards does not stop them.
TEST_F(SmimeTest, KeysReadTheFolderOnceAtTheirFirstDecryption) {
    // Keys opened beforehand are covered by the comment above; this mail is encrypted for the
    // valid company certificate.
    std::string valid_mail = test_support::OpensslEncryptMail(g_made->company, kPlain, "Form Received");
    std::string not_encrypted = "To: forms@example.com\r\n\r\nname: Ann Lee\r\n";
    {
        // The first call fails at the missing smime.p7m before any decryption, so the folder is
        // not read yet; round 0 reads it, and round 1 still decrypts after the folder was removed.
        mail::SmimeDecryptionKeys keys(kCompany);
        std::string mail = not_encrypted;
        EXPECT_EQ(mail::SmimeDecryptMailBody(mail, keys).status, mail::kSmimeMailNoP7m);
        for (int round = 0; round < 2; ++round) {
            mail = valid_mail;
            auto content = mail::SmimeDecryptMailBody(mail, keys);
            EXPECT_EQ(content.bytes, kPlain) << round;
            fs::remove_all(Certs());
        }
    }
    EXPECT_TRUE(sink_.messages.empty());

    fs::create_directories(Certs());
    test_support::ExportPkcs12(g_made->expiring, Certs() / "a.p12", kCompany);
    std::string expired_mail = test_support::OpensslEncryptMail(g_made->expiring, kPlain, "Form Received");
    // These keys read the folder while only the expired a.p12 is in it.
    mail::SmimeDecryptionKeys keys(kCompany);
    // All three rounds fail the same way, although b.p12 is valid from the end of round 0 on; the
    // sink gets the message once, not three times.
    for (int round = 0; round < 3; ++round) {
        std::string mail = expired_mail;
        EXPECT_EQ(mail::SmimeDecryptMailBody(mail, keys).status, mail::kSmimeMailNotDecrypted) << round;
        EXPECT_EQ(mail::LastSmimeDecryptStatus(), mail::kSmimeDecryptNoCertificate) << round;
        test_support::ExportPkcs12(g_made->company, Certs() / "b.p12", kCompany);  // seen by the next keys only
    }
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"Fatal Error, the certificate Test Company Forms is not valid"});
    std::string mail = expired_mail;
    // New keys read the folder with b.p12 in it and, as in
    // MailForAReplacedCertificateStillOpensWhileItsFileIsInTheFolder, open the mail made for the
    // expired certificate.
    mail::SmimeDecryptionKeys next(kCompany);
    EXPECT_EQ(mail::SmimeDecryptMailBody(mail, next).bytes, kPlain);
}

// A bare LF, a NUL, a 0xff byte and CR LF must all come back unchanged after encryption and
// decryption.
TEST_F(SmimeTest, EncryptedBytesGoInAsTheyAre) {
    constexpr char kBytes[] = "line\nwith LF, a NUL \0 and \xff\r\n";
    // The length is given explicitly (sizeof minus the terminator) so the embedded NUL stays; a
    // constructor taking only the pointer would stop at it.
    const std::string binary(kBytes, sizeof kBytes - 1);
    auto envelope = mail::SmimeEncrypt(binary, kCompany);
    ASSERT_EQ(envelope.status, 0);
    EXPECT_EQ(mail::SmimeDecrypt(envelope.bytes, kCompany).bytes, binary);
    // Encrypting for an unknown name fails, and LastSmimeEncryptStatus keeps that status.
    EXPECT_EQ(mail::SmimeEncrypt(binary, "nobody").status, mail::kSmimeEncryptNoCertificate);
    EXPECT_EQ(mail::LastSmimeEncryptStatus(), mail::kSmimeEncryptNoCertificate);
}

// A mail as the mail client lays it out: the S/MIME header lines follow "To:".
// The body lines of a mail: every one ends with CR LF and all but the last hold 74 characters.
void ExpectLinesOf74(const std::string& body) {
    // Walks from one CR LF to the next; lines before the last must be exactly 74 characters and
    // the last at most 74, e.g. 200 characters give 74, 74 and 52.
    std::size_t start = 0;
    std::size_t lines = 0;
    for (auto end = body.find("\r\n"); end != std::string::npos; end = body.find("\r\n", start)) {
        std::size_t length = end - start;
        start = end + 2;
        ++lines;
        // Text after this CR LF means this line is not the last one.
        if (start < body.size()) EXPECT_EQ(length, 74u) << "line " << lines;
        else EXPECT_LE(length, 74u);
    }
    // start equals the size only if the body ends with CR LF, with nothing after the last one.
    EXPECT_EQ(start, body.size()) << "every line ends with CR LF";
    EXPECT_GT(lines, 1u);
}

// kSmimeHeaderLines go between To: and Subject:, followed by the empty line and the body.
std::string AsMail(const std::string& body) {
    return "From: office@example.com\r\nTo: ann@example.com\r\n" + std::string(mail::kSmimeHeaderLines) +
           "Subject: Your form\r\n\r\n" + body;
}

// The certificate file is named Ann.der and the name is given as "ann"; the test expects it to be
// found.
TEST_F(SmimeTest, EncryptedMailBodyOpensWithTheOpensslTool) {
    fs::copy_file(g_made->ann.cert_der, Certs() / "Ann.der");
    const std::string text = "Your form was received.\r\n";
    auto body = mail::BuildEncryptedMailBody(text, "ann");
    ASSERT_TRUE(body);
    std::string mail = AsMail(*body);

    std::string printed = test_support::OpensslPrintMail(mail);
    // The openssl printout must show triple DES in CBC mode and the recipient's subject.
    EXPECT_NE(printed.find("des-ede3-cbc"), std::string::npos) << printed;
    EXPECT_NE(printed.find("CN=Ann Lee"), std::string::npos) << printed;
    std::size_t recipients = 0;
    // Each "d.ktri:" in the printout is one key-transport recipient; searching from at + 1 moves
    // past the match just found, and exactly one recipient is expected.
    for (auto at = printed.find("d.ktri:"); at != std::string::npos; at = printed.find("d.ktri:", at + 1)) ++recipients;
    EXPECT_EQ(recipients, 1u) << printed;

    // The decrypted content is a text/plain header block, an empty line, then the text.
    EXPECT_EQ(test_support::OpensslDecryptMail(g_made->ann, mail),
              "Content-Type: text/plain;\r\ncharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + text);

    ExpectLinesOf74(*body);

    // An unknown name gives no body, and the status says why.
    EXPECT_FALSE(mail::BuildEncryptedMailBody(text, "nobody"));
    EXPECT_EQ(mail::LastSmimeEncryptStatus(), mail::kSmimeEncryptNoCertificate);
}

// Sends through an SMTP peer that requires a login, then checks the header order and that openssl
// can decrypt what arrived.
TEST_F(SmimeTest, EncryptedMailSentWithAuthLoginOpensWithTheOpensslTool) {
    fs::copy_file(g_made->ann.cert_der, Certs() / "Ann.der");
    auto smtp = test_support::StartSmtpPeer(true);
    const std::string text = "Your form was received.\r\n";
    mail::CEmailSMIME smime;
    ASSERT_TRUE(smime.SendEncryptedMail("office@example.com", "ann@example.com", "127.0.0.1", "Your form", text,
                                        "ann", smtp->port, true, smtp->user, smtp->password))
        << smtp->process.Log();
    auto mails = smtp->Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].auth_user, smtp->user);
    const std::string& data = mails[0].data;
    // The S/MIME lines must come right after To: and be followed directly by the empty line that
    // ends the header.
    EXPECT_NE(data.find("\r\nTo: ann@example.com\r\n" + std::string(mail::kSmimeHeaderLines) + "\r\n"),
              std::string::npos)
        << "the S/MIME lines follow To: and end the header\n" << data;
    // The body starts after the first empty line; the + 4 skips its CR LF CR LF.
    const auto body_start = data.find("\r\n\r\n") + 4;
    std::string body = data.substr(body_start);
    while (body.ends_with("\r\n\r\n")) body.resize(body.size() - 2);  // the layout's closing empty line
    ExpectLinesOf74(body);
    EXPECT_EQ(test_support::OpensslDecryptMail(g_made->ann, data),
              "Content-Type: text/plain;\r\ncharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + text);
}

// Sending must fail in each case, and no mail may reach the peer.
TEST_F(SmimeTest, EncryptedMailThatCannotGoOut) {
    fs::copy_file(g_made->ann.cert_der, Certs() / "Ann.der");
    // The expired certificate is stored as Old.der and asked for as "old", so the name is found
    // but its certificate is not valid.
    fs::copy_file(g_made->expiring.cert_der, Certs() / "Old.der");
    struct Case {
        const char* what;
        const char* certificate;
        bool auth_login;
        std::string password;  // empty: the right one
        bool connects;
    } cases[] = {
        {"no certificate of the name", "nobody", true, "", false},
        {"only an expired certificate of the name", "old", true, "", false},
        {"wrong SMTP password", "ann", true, "wrong", true},
        {"no AUTH LOGIN flag: no login at all", "ann", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto smtp = test_support::StartSmtpPeer(true);
        mail::CEmailSMIME smime;
        EXPECT_FALSE(smime.SendEncryptedMail("office@example.com", "ann@example.com", "127.0.0.1", "Your form",
                                             "text\r\n", c.certificate, smtp->port, c.auth_login, smtp->user,
                                             c.password.empty() ? smtp->password : c.password));
        EXPECT_TRUE(smtp->Mails().empty());
        const auto commands = smtp->Commands();
        // Any recorded command means the client connected; the certificate cases must fail before
        // connecting.
        EXPECT_EQ(!commands.empty(), c.connects);
        bool logged_in = false;
        // A login shows as a recorded command starting with "auth ".
        for (const auto& command : commands) logged_in = logged_in || command.starts_with("auth ");
        // A login is tried only with the flag set and a connection made; with the wrong password
        // the login is tried but no mail is accepted.
        EXPECT_EQ(logged_in, c.auth_login && c.connects);
    }
}

// Worked cases: 200 characters give 74, 74, 52; 74 give one line; 75 give 74 and 1; 0 give an
// empty string with no lines.
TEST(SmimeLines, Base64IsCutIntoLinesOf74) {
    struct Case {
        std::size_t characters;
        std::vector<std::size_t> lines;
    } cases[] = {{200, {74, 74, 52}}, {74, {74}}, {75, {74, 1}}, {0, {}}};
    for (auto& c : cases) {
        // Every line, the last included, must end with CR LF, which the check on start below
        // proves.
        std::string cut = mail::CutIntoLines(std::string(c.characters, 'A'));
        std::vector<std::size_t> lines;
        std::size_t start = 0;
        for (auto end = cut.find("\r\n"); end != std::string::npos; end = cut.find("\r\n", start)) {
            lines.push_back(end - start);
            start = end + 2;
        }
        EXPECT_EQ(start, cut.size());
        EXPECT_EQ(lines, c.lines) << c.characters;
    }
}

}  // namespace
