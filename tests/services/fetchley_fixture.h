// A program folder for Fetchley's tests: mail settings, options and company data as the other programs write them.
#pragma once

#include <filesystem>
#include <string>

#include "foundation/company_data.h"
#include "foundation/file_cipher.h"
#include "mail/form_email_parameters.h"
#include "tests/support/temp_folder.h"

namespace fetchley_test {

// Settings with everything the loop and the rate job look at.
inline mail::CFormEmailParameters CompleteSettings() {
    mail::CFormEmailParameters settings;
    // Nothing listens on port 1: the process tests' passes find no mailbox (and never another test's).
    settings.FormPop3Server = "127.0.0.1:1";
    settings.FormAddress = "forms@example.test";
    settings.FormUser = "forms";
    settings.FormPassword = "pop-secret";
    settings.SmtpServer = "127.0.0.1";
    settings.GeneralAddress = "office@example.test";
    settings.FtpServer = "ftp.example.test";
    settings.FtpUser = "web";
    settings.FtpPassword = "ftp-secret";
    settings.SiteRoot = "public_html";
    return settings;
}

// "email.dat" enciphered with the default file key, as Quillet saves it.
inline void WriteEmailSettings(const std::filesystem::path& folder, const mail::CFormEmailParameters& settings) {
    test_support::WriteFileBytes(folder / "email.dat",
                                 foundation::EncryptTextWithFileKey(mail::EmailParametersText(settings)));
}

// "Options.txt" holding one option.
inline void WriteOption(const std::filesystem::path& folder, const std::string& name, const std::string& value) {
    test_support::WriteFileBytes(folder / "Options.txt", name + "\t" + value + "\r\n");
}

// "company.txt" naming the company's web site; the field count is the company file's.
inline void WriteCompanyWebSite(const std::filesystem::path& folder, const std::string& web_site) {
    std::string line = "Test Company\t1 Main St\tSpringfield\tIL\t62701\tinfo@example.test\t555-0100\t";
    line += web_site + "\t\t\t\t\t\t\t\t\r\n";
    test_support::WriteFileBytes(folder / "company.txt", line);
}

}  // namespace fetchley_test
