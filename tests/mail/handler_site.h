// A web site made of the filled handler-script templates, served by `php -S`, whose mail() delivers into a
// Dovecot mailbox; the company certificate "Company Forms" in the certificate folder, "cert.der" on the site.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mail/bracket_token.h"
#include "tests/support/http_client.h"
#include "tests/support/peers.h"
#include "tests/support/smime_certificates.h"
#include "tests/support/temp_folder.h"

namespace handler_site {

namespace fs = std::filesystem;

// The recipient filled into COMPANYFORMEMAIL unless a test passes another address.
inline constexpr char kFormAddress[] = "forms@example.test";
// Filled into COMPANYWEBSITEURL. The handlers' thank-you redirect is this URL followed by
// "/thankyou.htm".
inline constexpr char kWebsiteUrl[] = "https://www.example.test";
// The name under which the company certificate and key are exported into the certificate folder.
inline constexpr char kCompanyCertificate[] = "Company Forms";

// The templates and the names they are published under.
inline const std::vector<std::pair<std::string, std::string>>& Templates() {
    // Built once, on the first call. Each pair maps a template in the package folder to its
    // published name in the web root.
    static const std::vector<std::pair<std::string, std::string>> templates = {
        {"srcform_nc.php", "form_nc.php"},
        {"srcform.php", "form.php"},
        {"paypal_listener_src.php", "paypal_listener.php"},
        {"thankyou.htm", "thankyou.htm"}};
    return templates;
}

inline fs::path PackageFolder() {
    // LEDGERWELL_SOURCE_DIR must be defined as a macro wherever this header is compiled.
    return fs::path(LEDGERWELL_SOURCE_DIR) / "package" / "sample";
}

// A template with the five placeholders filled.
inline std::string FillTemplate(const std::string& text, const std::string& form_email, bool encrypted,
                                const fs::path& site_path) {
    // Each ReplaceBracketToken call works on the result of the one before it, so the five calls
    // together fill all five placeholders.
    std::string filled = mail::ReplaceBracketToken(text, "COMPANYFORMEMAIL", form_email);
    // Encryption is filled in as "1" or "0".
    filled = mail::ReplaceBracketToken(filled, "COMPANYFORMENCRYPTION", encrypted ? "1" : "0");
    filled = mail::ReplaceBracketToken(filled, "COMPANYHOMEPATH", site_path.string());
    // The certificate path is cert.der in the site folder, which is where Site's constructor
    // copies the company certificate.
    filled = mail::ReplaceBracketToken(filled, "COMPANYCERTPATH", (site_path / "cert.der").string());
    return mail::ReplaceBracketToken(filled, "COMPANYWEBSITEURL", kWebsiteUrl);
}

// Members are destroyed in reverse order of declaration, so the PHP server stops before the
// mailbox it delivers into.
struct Site {
    // Certificates valid over the tests' fixed clock and the day they run.
    test_support::ScopedCertificateFolder settings;
    test_support::TempFolder keys;
    // Its key decrypts the encrypted mails and uploads in the tests.
    test_support::TestCertificate company;
    // Its mail folder is where the PHP server's mail() delivers.
    std::unique_ptr<test_support::Pop3Peer> pop3;
    std::unique_ptr<test_support::PhpServer> php;

    // The certificate must exist before it is exported, and the mailbox before PHP, whose
    // sendmail_path points into it.
    explicit Site(bool encrypted) {
        company = test_support::MakeCertificateValidBetween(keys.path(), "company", "Forms", "20260101000000Z",
                                                            "20361231000000Z");
        test_support::ExportPkcs12(company, settings.Certs() / "company.p12", kCompanyCertificate);
        pop3 = test_support::StartPop3Peer();
        // sendmail_path makes every mail() call of the handler scripts deliver into the mailbox.
        php = test_support::StartPhpServer({{"sendmail_path=" + test_support::SendmailPathInto(*pop3)}});
        Publish(encrypted);
        // The certificate is copied after Publish, to the path the templates were filled with.
        fs::copy_file(company.cert_der, WebRoot() / "cert.der");
    }

    fs::path WebRoot() const { return php->DocumentRoot(); }

    // Tests call this again to refill every script with another address. A refill also undoes
    // edits such as those made by PointListenerAt.
    void Publish(bool encrypted, const std::string& form_email = kFormAddress) {
        for (const auto& [source, target] : Templates()) {
            std::string text = test_support::ReadFileBytes(PackageFolder() / source);
            test_support::WriteFileBytes(WebRoot() / target, FillTemplate(text, form_email, encrypted, WebRoot()));
        }
    }

    // The mails delivered so far, in the order of their file names (delivery order).
    std::vector<std::string> Mails() const {
        // Both subfolders are read: new holds mails not yet seen, and cur holds those already
        // seen.
        std::vector<fs::path> names;
        for (const char* sub : {"new", "cur"}) {
            for (auto& entry : fs::directory_iterator(pop3->Maildir() / sub)) names.push_back(entry.path());
        }
        // directory_iterator gives no fixed order, so the names are sorted.
        std::sort(names.begin(), names.end(),
                  [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        std::vector<std::string> mails;
        for (const fs::path& name : names) mails.push_back(test_support::ReadFileBytes(name));
        return mails;
    }

    // The files "att..." that the handler left in the site folder.
    std::vector<fs::path> Uploads() const {
        std::vector<fs::path> uploads;
        // Only names starting with "att" count; none of the published files, cert.der or
        // setcode.php start that way.
        for (auto& entry : fs::directory_iterator(WebRoot())) {
            if (entry.path().filename().string().starts_with("att")) uploads.push_back(entry.path());
        }
        return uploads;
    }

    test_support::HttpResponse PostForm(const std::string& script,
                                        const std::vector<std::pair<std::string, std::string>>& fields,
                                        const std::vector<std::string>& headers = {}) const {
        // The url-encoded type comes first, then any extra headers such as a Cookie.
        std::vector<std::string> all = {"Content-Type: application/x-www-form-urlencoded"};
        all.insert(all.end(), headers.begin(), headers.end());
        return test_support::HttpRequest(php->port, "POST", "/" + script, test_support::UrlEncodePairs(fields), all);
    }

    test_support::HttpResponse PostMultipart(const std::string& script,
                                             const std::vector<test_support::FormPart>& parts) const {
        // The body's delimiter lines are this boundary with two hyphens in front, as UploadLayout
        // in the test expects.
        const std::string boundary = "----LedgerwellTestBoundary7MA4YWxk";
        return test_support::HttpRequest(php->port, "POST", "/" + script, test_support::MultipartBody(boundary, parts),
                                         {"Content-Type: multipart/form-data; boundary=" + boundary});
    }
};

// The payment service's verifier: answers with "verdict.txt" and keeps what it was sent.
struct Verifier {
    // A second PHP server of its own, started before the constructor body writes its two files.
    std::unique_ptr<test_support::PhpServer> server = test_support::StartPhpServer();
    explicit Verifier(const std::string& verdict) {
        test_support::WriteFileBytes(server->DocumentRoot() / "verdict.txt", verdict);
        // verify.php stores the raw request body in request.txt and answers with the contents of
        // verdict.txt, which may be empty.
        test_support::WriteFileBytes(
            server->DocumentRoot() / "verify.php",
            "<?php file_put_contents(__DIR__ . '/request.txt', file_get_contents('php://input'));\n"
            "echo file_get_contents(__DIR__ . '/verdict.txt');\n");
    }
    // What the listener sent to the verifier on its last call.
    std::string Request() const { return test_support::ReadFileBytes(server->DocumentRoot() / "request.txt"); }
};

// The listener of `site` pointed at the verifier.
inline void PointListenerAt(const Site& site, const Verifier& verifier) {
    fs::path listener = site.WebRoot() / "paypal_listener.php";
    std::string text = test_support::ReadFileBytes(listener);
    const std::string live = "https://ipnpb.paypal.com/cgi-bin/webscr";
    // A listener without this address makes the test fail instead of posting to the live service.
    if (text.find(live) == std::string::npos) throw std::runtime_error("no verification address in the listener");
    // Only the first occurrence is replaced, with the verifier's verify.php URL. This must come
    // after Publish, because Publish writes the live address back.
    text.replace(text.find(live), live.size(), verifier.server->Url("/verify.php"));
    test_support::WriteFileBytes(listener, text);
}

// A payment notification as the service posts it, with the payment's status.
inline std::vector<std::pair<std::string, std::string>> PaymentNotice(const std::string& status) {
    // charset and verify_sign are part of the notice but not of the mailed lines.
    return {{"first_name", "Ann"},      {"last_name", "Lee"},        {"item_name1", "Widget"},
            {"item_number1", "W1"},     {"option_name1_1", "Color"}, {"option_selection1_1", "Red"},
            {"quantity1", "2"},         {"payment_status", status},  {"charset", "windows-1252"},
            {"verify_sign", "AbCdEf.1"}};
}
// The part of a mail after its header block.
inline std::string MailBody(const std::string& mail) {
    std::size_t end = mail.find("\r\n\r\n");
    // The body starts after the first blank line, so "A: 1\r\n\r\nx" gives "x". A mail with no
    // blank line gives an empty body.
    return end == std::string::npos ? std::string() : mail.substr(end + 4);
}

inline std::string MailHeader(const std::string& mail) {
    std::size_t end = mail.find("\r\n\r\n");
    // The header keeps the CRLF that ends its last line, so a search for "Name: value\r\n" also
    // finds the last header line. For example, "A: 1\r\n\r\nx" gives "A: 1\r\n". A mail with no
    // blank line is returned whole.
    return end == std::string::npos ? mail : mail.substr(0, end + 2);
}

}  // namespace handler_site
