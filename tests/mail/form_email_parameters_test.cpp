// The "email.dat" content: field order, flags, port and the edition's S/MIME rule.
#include "mail/form_email_parameters.h"

#include <gtest/gtest.h>

#include "foundation/edition_state.h"

namespace {

using mail::CFormEmailParameters;

CFormEmailParameters Distinct() {
    CFormEmailParameters r;
    r.FormPop3Server = "pop.forms.example:995";
    r.FormAddress = "forms@example.com";
    r.FormUser = "formuser";
    r.FormPassword = "formpass";
    r.FormUseAuthLogin = true;
    r.GeneralPop3Server = "pop.example.com";
    r.SmtpServer = "smtp.example.com";
    r.GeneralAddress = "office@example.com";
    r.GeneralUser = "smtpuser";
    r.GeneralPassword = "smtppass";
    r.SmtpPort = 2525;
    r.GeneralUseAuthLogin = true;
    r.ServerRequiresAuth = true;
    r.UseSmime = true;
    r.CertificateName = "Test Company Forms";
    r.FtpServer = "ftp.example.com";
    r.FtpUser = "ftpuser";
    r.FtpPassword = "ftppass";
    r.SiteRoot = "/www";
    r.SitePath = "http://www.example.com/forms";
    return r;
}

TEST(EmailParametersText, EmptyRecordIs24TabEndedFieldsWithFlagsAndPortZero) {
    EXPECT_EQ(mail::EmailParametersText(CFormEmailParameters{}),
              "\t0\t\t\t\t0\t" + std::string(8, '\t') + "0\t0\t" + std::string(7, '\t') + "0\t");
    CFormEmailParameters untouched = Distinct();
    EXPECT_FALSE(mail::ReadEmailParametersText(mail::EmailParametersText(CFormEmailParameters{}), untouched))
        << "an empty first field counts as missing settings";
    EXPECT_EQ(untouched, Distinct());
}

TEST(EmailParametersText, EveryFieldInItsPlace) {
    const std::string by_hand =
        "pop.forms.example:995\t2525\tforms@example.com\tformuser\tformpass\t1\t\t\t\t"
        "pop.example.com\tsmtp.example.com\toffice@example.com\tsmtpuser\tsmtppass\t1\t1\t\t"
        "Test Company Forms\tftp.example.com\tftpuser\tftppass\t/www\thttp://www.example.com/forms\t1\t";
    EXPECT_EQ(mail::EmailParametersText(Distinct()), by_hand);
    CFormEmailParameters read;
    ASSERT_TRUE(mail::ReadEmailParametersText(by_hand, read));
    EXPECT_EQ(read, Distinct());
    // Each flag on its own, so that no two are swapped.
    for (bool CFormEmailParameters::*flag : {&CFormEmailParameters::FormUseAuthLogin,
                                             &CFormEmailParameters::GeneralUseAuthLogin,
                                             &CFormEmailParameters::ServerRequiresAuth,
                                             &CFormEmailParameters::UseSmime}) {
        CFormEmailParameters one;
        one.FormPop3Server = "pop";
        one.*flag = true;
        CFormEmailParameters back;
        ASSERT_TRUE(mail::ReadEmailParametersText(mail::EmailParametersText(one), back));
        EXPECT_EQ(back, one);
    }
}

TEST(EmailParametersText, ShortContentReadsTheRestAsEmpty) {
    CFormEmailParameters read = Distinct();
    ASSERT_TRUE(mail::ReadEmailParametersText(
        "pop\t110\tforms@example.com\tu\tp\t1\t\t\t\tgeneral.pop\t", read));
    CFormEmailParameters expected;
    expected.FormPop3Server = "pop";
    expected.SmtpPort = 110;
    expected.FormAddress = "forms@example.com";
    expected.FormUser = "u";
    expected.FormPassword = "p";
    expected.FormUseAuthLogin = true;
    expected.GeneralPop3Server = "general.pop";
    EXPECT_EQ(read, expected);
    // Reading stops at the NUL of the deciphered file; the zero padding is no field.
    ASSERT_TRUE(mail::ReadEmailParametersText(std::string("pop\t25\t", 7) + std::string("\0\0x\t", 4), read));
    EXPECT_EQ(read.SmtpPort, 25);
    EXPECT_EQ(read.FormAddress, "");
}

TEST(EmailParametersText, FlagsAndPortAsRead) {
    struct Case {
        std::string port;
        int expected;
    } ports[] = {{"", 0}, {"abc", 0}, {"70000", 0}, {"0", 0}, {"-25", 0}, {"25x", 0}, {"1", 1}, {"65535", 65535}};
    for (const auto& c : ports) {
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText("pop\t" + c.port + "\t", read));
        EXPECT_EQ(read.SmtpPort, c.expected) << '"' << c.port << '"';
    }
    struct FlagCase {
        std::string field;
        bool expected;
    } flags[] = {{"1", true}, {"10", true}, {"yes", false}, {"0", false}, {"", false}, {" 1", false}};
    for (const auto& c : flags) {
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText("pop\t0\t\t\t\t" + c.field + "\t", read));
        EXPECT_EQ(read.FormUseAuthLogin, c.expected) << '"' << c.field << '"';
    }
}

TEST(EmailParametersText, BankEditionWritesSmimeOnUnlessInDesignerMode) {
    struct Case {
        foundation::EditionState edition;
        bool expected;
    } cases[] = {
        {{.bank_edition = true}, true},
        {{.bank_edition = true, .designer_mode = true}, false},
        {{.designer_mode = true}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        foundation::ScopedEdition edition(c.edition);
        CFormEmailParameters record = Distinct();
        record.UseSmime = false;
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText(mail::EmailParametersText(record), read));
        EXPECT_EQ(read.UseSmime, c.expected) << c.edition.bank_edition << c.edition.designer_mode;
    }
}

}  // namespace
