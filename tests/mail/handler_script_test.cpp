// The handler-script templates, filled and served by php -S: what a visitor's post makes them mail to the form
// mailbox, what they leave in the site folder, and what they refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "mail/attachment_extraction.h"
#include "mail/submission_mail.h"
#include "platform/process.h"
#include "tests/mail/handler_site.h"

namespace {

namespace fs = std::filesystem;
using handler_site::MailBody;
using handler_site::MailHeader;
using handler_site::Site;
using test_support::FormPart;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// The visitor's post used by several tests. Its Comments value carries its own blank line, which
// must reach the mail unchanged, so the field lines below are not one per field.
const std::vector<std::pair<std::string, std::string>> kLoanPost = {
    {"Name", "Ann Lee"}, {"Email", "ann@example.test"}, {"Comments", "a\r\n\r\nb"}, {"Single_Opt_In", "ON"}};
// The body lines the handler builds from kLoanPost. Each field becomes "name: value" plus CRLF, in
// post order, and the Comments value keeps its own CRLFs inside it.
constexpr char kLoanLines[] =
    "Name: Ann Lee\r\nEmail: ann@example.test\r\nComments: a\r\n\r\nb\r\nSingle_Opt_In: ON\r\n";

// The MIME header block that the decrypted upload-path mail and the decrypted payment mail begin
// with. The encrypted form post decrypts to its field lines without it.
const char kInnerBlock[] =
    "Content-Type: text/plain;\r\ncharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";

// A handled post answers 303 with a redirect to thankyou.htm under the website URL the templates
// were filled with. The body is printed on failure so that PHP's error text shows.
void ExpectThankYou(const test_support::HttpResponse& response) {
    EXPECT_EQ(response.status, 303) << response.body;
    EXPECT_EQ(response.Header("Location"), "https://www.example.test/thankyou.htm");
}

// A plain url-encoded post to the handler without a CAPTCHA: which names reach the mail, in what
// order, and what the header holds.
TEST(HandlerScript, PlainPostMailsItsFieldLinesQueryFirst) {
    Site site(false);
    // The query's Source field comes before the body's fields. The body adds names the handler
    // drops: one holding CR LF, one starting with a digit and one with a hyphen. It also adds an
    // empty value, which is kept.
    auto response = test_support::HttpRequest(site.php->port, "POST", "/form_nc.php?Source=web",
                                              test_support::UrlEncodePairs(kLoanPost) + "&" +
                                                  test_support::UrlEncodePairs({{"x\r\ny", "dropped"}}) +
                                                  "&1st=dropped&a-b=dropped&Empty=",
                                              {"Content-Type: application/x-www-form-urlencoded"});
    ExpectThankYou(response);
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // Trace: "Source: web" comes first, then the kLoanPost lines, then "Empty: " with nothing
    // after the blank. The three dropped names leave no line.
    EXPECT_EQ(MailBody(mails[0]), std::string("Source: web\r\n") + kLoanLines + "Empty: \r\n");
    std::string header = MailHeader(mails[0]);
    // The recipient comes from the address filled into the template, and the subject is fixed for
    // an ordinary form post.
    EXPECT_NE(header.find("To: forms@example.test\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("Subject: Form Received\r\n"), std::string::npos) << header;
    // No dropped value shows up in the header either, so the CR LF name cannot add a header line.
    EXPECT_EQ(header.find("dropped"), std::string::npos);
}

// With encryption filled in as "1", the whole body is one S/MIME envelope for the company
// certificate.
TEST(HandlerScript, EncryptedPostIsTheFieldLinesAloneForTheCompanyCertificate) {
    Site site(true);
    ExpectThankYou(site.PostForm("form_nc.php", kLoanPost));
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject: Form Received\r\n"), std::string::npos);
    EXPECT_NE(MailHeader(mails[0]).find("Content-Type: application/x-pkcs7-mime; smime-type=enveloped-data; "
                                        "name=\"smime.p7m\"\r\n"),
              std::string::npos)
        << mails[0];
    // No field value appears anywhere in the raw mail, header included.
    EXPECT_EQ(mails[0].find("Ann Lee"), std::string::npos);
    // Decrypting with the company's key gives the bare field lines, with no inner MIME block in
    // front of them.
    EXPECT_EQ(test_support::OpensslDecryptMail(site.company, mails[0]), kLoanLines);
    // Triple DES, as the intake expects.
    EXPECT_NE(test_support::OpensslPrintMail(mails[0]).find("des-ede3-cbc"), std::string::npos);
}

// The layout the intake takes apart: the request's boundary B, field lines, one part per file, B--.
std::string UploadLayout(const std::string& fields, const std::vector<std::pair<std::string, std::string>>& files) {
    // The delimiter line as it appears in the request: PostMultipart's boundary with the two
    // leading hyphens that every multipart delimiter line adds.
    const std::string b = "------LedgerwellTestBoundary7MA4YWxk";
    // All field lines come as one block after the first delimiter, whatever the position of their
    // parts in the request.
    std::string text = b + "\r\n" + fields;
    for (const auto& [name, bytes] : files) {
        // Each file's bytes run straight into the next delimiter, with no CRLF between them.
        text += b + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + name +
                "\"\r\nContent-Type: image/gif\r\n\r\n" + bytes;
    }
    return text + b + "--\r\n";
}

// The file part sits between the fields, and its declared type is image/gif in every call, so
// whether a file is kept can depend only on its name and bytes.
std::vector<FormPart> ApplyParts(const std::string& file_name, const std::string& bytes) {
    return {test_support::FormField("Applicant", "Ann Lee"), test_support::FormField("Email", "ann@example.test"),
            test_support::FormFile("photo", file_name, bytes, "image/gif"), test_support::FormField("Comments", "hi")};
}
// The field lines of ApplyParts in their order, with no line for the file part.
constexpr char kApplyLines[] = "Applicant: Ann Lee\r\nEmail: ann@example.test\r\nComments: hi\r\n";

// A kept upload does not travel in the mail: the mail names the stored file, and the stored file
// holds the whole submission.
TEST(HandlerScript, PlainUploadIsLeftInTheSiteFolderAndItsPathMailed) {
    Site site(false);
    ExpectThankYou(site.PostMultipart("form_nc.php", ApplyParts("p.gif", "abc")));
    // The plain upload is written as a file whose name starts with "att", directly in the web
    // root.
    auto uploads = site.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The mailed line must be one that the intake's AttachmentUploadName accepts, which ties the
    // PHP output to the C++ parser.
    EXPECT_TRUE(mail::AttachmentUploadName("@@@@@: " + uploads[0].string()));
    // The stored file holds the field lines and the file part laid out as UploadLayout gives them,
    // so the form's data lives in the file rather than in the mail.
    EXPECT_EQ(ReadFileBytes(uploads[0]), UploadLayout(kApplyLines, {{"p.gif", "abc"}}));
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject: ATTACHMENT\r\n"), std::string::npos);
    // The mail's body is the marker line with the stored file's full path and nothing else.
    EXPECT_EQ(MailBody(mails[0]), "@@@@@: " + uploads[0].string() + "\r\n");
}

TEST(HandlerScript, EncryptedUploadKeepsBinaryBytesAndWrapsThePathMail) {
    Site site(true);
    // The explicit length of 17 keeps the embedded NUL from ending the string. The bytes mix NUL,
    // CR, LF and bytes above 0x7F, to show that none of them is altered on the way.
    const std::string bytes("GIF89a\0\n\r\n\x80\xff end\n", 17);
    ExpectThankYou(site.PostMultipart("form_nc.php", ApplyParts("a\\\"b.GIF", bytes)));
    auto uploads = site.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    std::string stored = ReadFileBytes(uploads[0]);
    // The stored file is encrypted: the GIF signature at the start of the posted bytes is nowhere
    // in plain text.
    EXPECT_EQ(stored.find("GIF89a"), std::string::npos);
    // Decrypting the stored file gives the same layout as in the plain case. The backslash and the
    // quote in the file name come out as one underscore, and the bytes are unchanged.
    EXPECT_EQ(test_support::OpensslDecryptMail(site.company, stored), UploadLayout(kApplyLines, {{"a_b.GIF", bytes}}));
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject: ATTACHMENT\r\n"), std::string::npos);
    // The whole S/MIME message is the mail's body.
    EXPECT_NE(MailBody(mails[0]).find("smime.p7m"), std::string::npos);
    // The decrypted path mail starts with kInnerBlock, and its marker line ends in a bare LF, not
    // in CRLF as in the plain mail.
    EXPECT_EQ(test_support::OpensslDecryptMail(site.company, MailBody(mails[0])),
              std::string(kInnerBlock) + "@@@@@: " + uploads[0].string() + "\n");
}

// Each rejected file is dropped without an error, and the rest of the post is handled as if no
// file had been sent.
TEST(HandlerScript, PostWithoutAnAllowedFileIsAnOrdinarySubmission) {
    struct Case {
        const char* why;
        std::string file_name;
        std::string bytes;
    };
    // One byte over the limit. Together with the next test, which keeps a file of exactly the
    // limit, this pins the check to sizes up to and including kMaxAttachmentBytes.
    const std::string too_big(mail::kMaxAttachmentBytes + 1, 'x');
    // Each case drops the file: a .png, a name with no extension, an empty file and an oversized
    // .pdf.
    for (const Case& c : {Case{"type not allowed", "x.png", "abc"}, Case{"no extension", "gif", "abc"},
                          Case{"empty file", "p.gif", ""}, Case{"over the size limit", "p.pdf", too_big}}) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh site, so the upload folder and the mailbox start empty.
        Site site(false);
        ExpectThankYou(site.PostMultipart("form_nc.php", ApplyParts(c.file_name, c.bytes)));
        EXPECT_TRUE(site.Uploads().empty());
        auto mails = site.Mails();
        ASSERT_EQ(mails.size(), 1u);
        // With the file dropped, the mail has the Form Received subject and only the three field
        // lines.
        EXPECT_NE(mails[0].find("Subject: Form Received\r\n"), std::string::npos);
        EXPECT_EQ(MailBody(mails[0]), kApplyLines);
    }
}

TEST(HandlerScript, AnUploadOfExactlyTheLimitIsKept) {
    Site site(false);
    const std::string bytes(mail::kMaxAttachmentBytes, 'y');
    // The upper-case extension is accepted, and a .pdf is kept even though it is posted as
    // image/gif.
    ExpectThankYou(site.PostMultipart("form_nc.php", ApplyParts("big.PDF", bytes)));
    ASSERT_EQ(site.Uploads().size(), 1u);
}

TEST(HandlerScript, CommandLinkSendsOnlyTheCommandWithoutACaptcha) {
    Site site(false);
    // %40 is "@", so the command field reads five @, OPTINCOMMAND, five @ and twelve digits. This
    // is form.php, the CAPTCHA version, and no code is sent.
    const std::string target =
        "/form.php?XXXXXCOMMANDXXXXX=%40%40%40%40%40OPTINCOMMAND%40%40%40%40%40123456789012"
        "&Name=Zed";
    ExpectThankYou(test_support::HttpRequest(site.php->port, "GET", target));
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // Only the command field is mailed; the Name field leaves no line.
    EXPECT_EQ(MailBody(mails[0]), "XXXXXCOMMANDXXXXX: @@@@@OPTINCOMMAND@@@@@123456789012\r\n");

    // An opt-out command whose value holds an encoded CR LF followed by header-like text is
    // refused with 400 and sends no mail.
    auto refused = test_support::HttpRequest(
        site.php->port, "GET", "/form.php?XXXXXCOMMANDXXXXX=%40%40%40%40%40OPTOUTCOMMAND%40%40%40%40%40a%0D%0ABcc:x");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(site.Mails().size(), 1u);
}

// A visitor's session as the CAPTCHA image leaves it: `Issue()` puts the code "AbC7x" into it (a new image).
struct CaptchaSession {
    // Held by reference, so the session must not outlive its Site.
    const Site& site;
    // The session cookie as "name=value", sent back on every request of this session.
    std::string cookie;

    explicit CaptchaSession(const Site& s) : site(s) {
        // setcode.php starts a PHP session and stores the code. Writing it into the web root makes
        // it reachable through the same server as the handlers.
        WriteFileBytes(site.WebRoot() / "setcode.php", "<?php session_start(); $_SESSION['captcha_code'] = 'AbC7x';\n");
        // The first request carries no cookie, so PHP opens a new session and answers with
        // Set-Cookie.
        cookie = test_support::HttpRequest(site.php->port, "GET", "/setcode.php").Header("Set-Cookie");
        // The attributes after the first ';' are cut off, so the value can be sent back as a
        // Cookie header.
        cookie = cookie.substr(0, cookie.find(';'));
    }
    // Requesting the page again with the cookie stores the code anew in the same session.
    void Issue() const { test_support::HttpRequest(site.php->port, "GET", "/setcode.php", "", {"Cookie: " + cookie}); }
    test_support::HttpResponse Post(const std::string& code, bool with_cookie = true) const {
        // kLoanPost with captcha_code appended last, which is why the code's line comes last in
        // the mailed body.
        auto fields = kLoanPost;
        fields.push_back({"captcha_code", code});
        std::vector<std::string> headers;
        // Without the cookie the script sees a new session that holds no code.
        if (with_cookie) headers.push_back("Cookie: " + cookie);
        return site.PostForm("form.php", fields, headers);
    }
};

TEST(HandlerScript, CaptchaMustMatchTheSessionCodeIgnoringCase) {
    Site site(false);
    CaptchaSession session(site);
    ASSERT_FALSE(session.cookie.empty());
    // "abc7" is the code one character short, and the empty answer must not match either.
    for (const char* wrong : {"abc7", ""}) {
        SCOPED_TRACE(wrong);
        // A new code is stored before each wrong post, because each post spends the code. A spent
        // code alone would already give 400.
        session.Issue();
        EXPECT_EQ(session.Post(wrong).status, 400);
    }
    session.Issue();
    EXPECT_EQ(session.Post("abc7x", false).status, 400);  // no session, no code
    EXPECT_TRUE(site.Mails().empty());
    // Matching ignores case, so "aBc7X" matches the stored "AbC7x".
    ExpectThankYou(session.Post("aBc7X"));
    auto mails = site.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // The CAPTCHA answer is mailed as an ordinary field line after the post's other fields.
    EXPECT_EQ(MailBody(mails[0]), std::string(kLoanLines) + "captcha_code: aBc7X\r\n");
}

// The session's code is spent by the post that answers it, right or wrong: a solved image cannot be replayed for
// more mails, and a wrong guess cannot be followed by another against the same image.
TEST(HandlerScript, ACaptchaCodeServesOnePost) {
    Site site(false);
    CaptchaSession session(site);
    ASSERT_FALSE(session.cookie.empty());

    session.Issue();
    ExpectThankYou(session.Post("abc7x"));
    // Once the first post has spent the code, both the lower-case and the exact code are refused,
    // and no second mail arrives.
    EXPECT_EQ(session.Post("abc7x").status, 400);
    EXPECT_EQ(session.Post("AbC7x").status, 400);
    EXPECT_EQ(site.Mails().size(), 1u);

    session.Issue();
    // A wrong answer spends the code too, so the right answer after it is refused.
    EXPECT_EQ(session.Post("wrong").status, 400);
    EXPECT_EQ(session.Post("AbC7x").status, 400);
    EXPECT_EQ(site.Mails().size(), 1u);

    // A new image makes the session good for one more post.
    session.Issue();
    ExpectThankYou(session.Post("AbC7x"));
    EXPECT_EQ(site.Mails().size(), 2u);
}

// PHP's own query parsing folds names ("a[]" into an array, leading blanks away); a name that only looks like the
// command field there is not a command, so it must not skip the CAPTCHA either.
TEST(HandlerScript, ANearCommandNameInTheQueryDoesNotSkipTheCaptcha) {
    Site site(false);
    // The captcha_code is wrong and no session cookie is sent, so a 400 shows that the CAPTCHA
    // check ran.
    const std::vector<std::pair<std::string, std::string>> fields = {{"Name", "Ann Lee"}, {"captcha_code", "x"}};
    // Each query holds a name that PHP turns into something other than the plain command field: an
    // array with "[]" or "[a]", or a name whose leading blank PHP drops.
    for (const char* query : {"XXXXXCOMMANDXXXXX[]=1", "%20XXXXXCOMMANDXXXXX=1", "XXXXXCOMMANDXXXXX[a]=1"}) {
        SCOPED_TRACE(query);
        std::vector<std::string> headers = {"Content-Type: application/x-www-form-urlencoded"};
        auto response = test_support::HttpRequest(site.php->port, "POST", std::string("/form.php?") + query,
                                                  test_support::UrlEncodePairs(fields), headers);
        EXPECT_EQ(response.status, 400) << response.body;
    }
    EXPECT_TRUE(site.Mails().empty());
}

// Each setup that cannot be used answers 500 and leaves the mailbox empty.
TEST(HandlerScript, BrokenSettingsOrAMissingCertificateSendNothing) {
    {
        Site site(true);
        // Without cert.der an encrypted site must fail before it mails or stores anything.
        fs::remove(site.WebRoot() / "cert.der");
        EXPECT_EQ(site.PostForm("form_nc.php", kLoanPost).status, 500);
        // Uploads fail too, and no copy of the file is left behind.
        EXPECT_EQ(site.PostMultipart("form_nc.php", ApplyParts("p.gif", "abc")).status, 500);
        EXPECT_TRUE(site.Uploads().empty());
        // A file that is not a DER certificate is refused the same way as a missing one.
        WriteFileBytes(site.WebRoot() / "cert.der", "not a certificate");
        EXPECT_EQ(site.PostForm("form_nc.php", kLoanPost).status, 500);
        EXPECT_TRUE(site.Mails().empty());
    }
    // Each address is refused: an empty one, two addresses, one without a domain, and one in angle
    // brackets.
    for (const char* address : {"", "forms@example.test bcc@example.test", "forms", "<forms@example.test>"}) {
        SCOPED_TRACE(address);
        Site site(false);
        // Publish refills every script with this address; the cert.der written by the constructor
        // stays.
        site.Publish(false, address);
        EXPECT_EQ(site.PostForm("form_nc.php", kLoanPost).status, 500);
        EXPECT_TRUE(site.Mails().empty());
    }
    {
        // Never filled: the placeholders themselves are no settings.
        Site site(false);
        // The unfilled template is copied over the published one, so the handler runs with its own
        // placeholders still in it.
        fs::copy_file(handler_site::PackageFolder() / "srcform_nc.php", site.WebRoot() / "form_nc.php",
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(site.PostForm("form_nc.php", kLoanPost).status, 500);
        EXPECT_TRUE(site.Mails().empty());
    }
}

TEST(HandlerScript, FilledTemplatesPassPhpLint) {
    test_support::TempFolder site;
    std::string php = test_support::RequireProgram("php", "php-cli");
    // Both encryption values are filled in, since the filled text differs between them.
    for (bool encrypted : {false, true}) {
        for (const auto& [source, target] : handler_site::Templates()) {
            std::string text = ReadFileBytes(handler_site::PackageFolder() / source);
            // The site's templates keep clear of what filling the pages rewrites.
            for (const char* rewritten : {"<!-", "<form", "[DELETE"}) {
                EXPECT_EQ(text.find(rewritten), std::string::npos) << source << " holds " << rewritten;
            }
            // thankyou.htm is checked for the strings above but is not PHP, so it is not linted.
            if (!target.ends_with(".php")) continue;
            // The template is filled the same way as for a served site, with this temporary folder
            // as the home path.
            WriteFileBytes(site / target,
                           handler_site::FillTemplate(text, handler_site::kFormAddress, encrypted, site.path()));
            std::string output;
            // php -l only parses the file. Exit status 0 means it has no syntax error; otherwise
            // the captured output is printed.
            auto result = platform::RunProcessCapture({php, "-l", (site / target).string()}, output, true);
            EXPECT_EQ(result.exit_status, 0) << source << ": " << output;
        }
    }
}

}  // namespace

namespace {

// The body lines of a payment mail: a first line "XXXPAYPAL1: " with an empty value, then the
// notice's fields in post order. The charset and verify_sign fields that PaymentNotice also posts
// get no line.
constexpr char kNoticeLines[] =
    "XXXPAYPAL1: \r\nfirst_name: Ann\r\nlast_name: Lee\r\nitem_name1: Widget\r\nitem_number1: W1\r\n"
    "option_name1_1: Color\r\noption_selection1_1: Red\r\nquantity1: 2\r\npayment_status: Completed\r\n";

TEST(PaymentListener, VerifiedCompletedNoticeIsMailedBehindTheInnerBlock) {
    // Both settings are run, each with its own site and verifier.
    for (bool encrypted : {true, false}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        Site site(encrypted);
        handler_site::Verifier verifier("VERIFIED");
        // The listener is pointed at the local verifier before the notice is posted.
        handler_site::PointListenerAt(site, verifier);
        auto response = site.PostForm("paypal_listener.php", handler_site::PaymentNotice("Completed"));
        EXPECT_EQ(response.status, 200) << response.body;
        // The listener sends the verifier "cmd=_notify-validate&" followed by the notice exactly
        // as it was posted.
        EXPECT_EQ(verifier.Request(),
                  "cmd=_notify-validate&" + test_support::UrlEncodePairs(handler_site::PaymentNotice("Completed")));
        auto mails = site.Mails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_NE(mails[0].find("Subject: PAYPAL_TRANSACTION\r\n"), std::string::npos);
        if (encrypted) {
            // Encrypted, the mail decrypts to kInnerBlock followed by the notice lines.
            EXPECT_EQ(test_support::OpensslDecryptMail(site.company, mails[0]),
                      std::string(kInnerBlock) + kNoticeLines);
        } else {
            // Plain, the header declares 7bit and the body is the notice lines alone.
            EXPECT_NE(MailHeader(mails[0]).find("Content-Transfer-Encoding: 7bit\r\n"), std::string::npos);
            EXPECT_EQ(MailBody(mails[0]), kNoticeLines);
        }
    }
}

TEST(PaymentListener, UnverifiedOrUnfinishedPaymentsSendNothing) {
    struct Case {
        const char* verdict;
        const char* status;
    };
    // A mail needs both a VERIFIED answer and a Completed status. An INVALID answer, a Pending
    // payment and an empty answer each send nothing.
    for (const Case& c : {Case{"INVALID", "Completed"}, Case{"VERIFIED", "Pending"}, Case{"", "Completed"}}) {
        SCOPED_TRACE(std::string(c.verdict) + " " + c.status);
        Site site(false);
        handler_site::Verifier verifier(c.verdict);
        handler_site::PointListenerAt(site, verifier);
        // The response is not checked; only the mailbox is.
        site.PostForm("paypal_listener.php", handler_site::PaymentNotice(c.status));
        EXPECT_TRUE(site.Mails().empty());
    }
}

}  // namespace
