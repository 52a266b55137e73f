// Confirmation mails from the office's templates: company tokens, field tokens, HTML escaping and the opt-in link.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/company_data.h"
#include "foundation/file_cipher.h"
#include "foundation/form_template_list.h"
#include "mail/company_tokens.h"
#include "mail/confirmation_templates.h"
#include "mail/form_email_parameters.h"
#include "mail/opt_in_manager.h"
#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// Comments holds a token and Tag holds markup. The tests use them to check that inserted values
// are never expanded again and are escaped only in HTML templates.
constexpr char kRecord[] =
    "Contact_Name: Ann Lee\r\nEmail: ann@x.com\r\nName: Ann\r\nComments: [COMPANYNAME]\r\nTag: <b>x</b>\r\n";

class ConfirmationTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Makes the temp folder the current folder, since the templates, the mail settings and the
    // opt-in list are looked up by relative paths.
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    foundation::CCompanyData company;
    foundation::CHtmlFormTemplateList forms;
    MailTextContext context{company, forms};
    // Points into the catalogue, which owns the form after the move in SetUp. Tests use it to
    // change the form in place.
    foundation::CHtmlFormTemplate* loan = nullptr;

    void SetUp() override {
        company.info.company_name = "Acme";
        company.info.street = "1 Main St";
        company.info.https_web_site = "https://www.example.test";
        company.info.web_site = "http://www.example.test";
        company.info.logo_url = "logo.gif";
        auto form = std::make_unique<foundation::CHtmlFormTemplate>();
        form->form_name = "Loan";
        form->name_field = "Name";
        form->contact_field = "Contact_Name";
        form->email_field = "Email";
        loan = form.get();
        // The pointer was taken before the move, and it stays valid because the list now owns the
        // same object.
        ASSERT_TRUE(forms.Add(std::move(form)));
        // Each test starts with an empty template folder; a test's own Put calls decide which
        // templates exist.
        std::filesystem::create_directory(folder / kConfirmationFolder);
    }
    std::string Expand(const std::string& text, const std::string& record = kRecord,
                       const std::string& form = "Loan") {
        // A failed expansion shows as "(null)", so it can be told apart from an expansion that is
        // really empty.
        return ExpandConfirmationTemplate(context, text, record, form).value_or("(null)");
    }
    void Put(const std::string& name, const std::string& text) {
        WriteFileBytes(folder / kConfirmationFolder / name, text);
    }
};

TEST_F(ConfirmationTest, TokensAreFilledWhereTheyStand) {
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Dear [Contact_Name],", "Dear Ann Lee,"},
        {"[ Contact_Name ]", "Ann Lee"},
        {"[Missing_Field]", ""},
        {"x [COMPANYNAME] y", "x Acme y"},
        {"[Comments]", "[COMPANYNAME]"},
        {"a [b", "a [b"},
        {"[formname] [FORMNAME]", "Loan Loan"},
        {"[@email_on_form]", "ann@x.com"},
        {"[@Name_On_Form]", "Ann Lee"},
        {"[name]", "Ann"},
        {"[Tag]", "<b>x</b>"},  // plain text: as it stands
        {"<BODY>[Tag]", "<BODY>&lt;b&gt;x&lt;/b&gt;"},
        {"[COMPANYSTREET], [COMPANYWEBSITE], [COMPANYWEBSITEURL], [COMPANYLOGO]",
         "1 Main St, https://www.example.test, https://www.example.test, logo.gif"},
        {"[DELETE]kept[/DELETE]", "kept"},
        {"[COMPANYFORMEMAIL]", ""},  // no "email.dat": a field name like any other
        {"][x] [", "] ["},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

TEST_F(ConfirmationTest, InsertedValuesAreNeverScannedAgain) {
    // The inserted value contains "[Name]", yet only the template's own "[Name]" becomes "Ann".
    EXPECT_EQ(Expand("[Comments]|[Name]", "Comments: see [Name]\r\nName: Ann\r\n"), "see [Name]|Ann");
    // An inserted "[" cannot join the next token, so "[Name]" still expands after it.
    EXPECT_EQ(Expand("[Comments][Name]", "Comments: [\r\nName: Ann\r\n"), "[Ann");
    // A value "<body>" does not turn a plain template into HTML.
    EXPECT_EQ(Expand("[Tag]", "Tag: <body>\r\n"), "<body>");
    // An empty record gives no result.
    EXPECT_EQ(Expand("x", "", "Loan"), "(null)");
    // So does an empty form name.
    EXPECT_EQ(Expand("x", kRecord, ""), "(null)");
    // A form the catalogue does not know: the name and e-mail tokens look up an empty field name.
    EXPECT_EQ(Expand("[@Email_On_Form]|[formname]", kRecord, "Other"), "|Other");
}

TEST_F(ConfirmationTest, TheFormAddressComesFromTheMailSettings) {
    CFormEmailParameters settings;
    settings.FormPop3Server = "pop.example.test";
    settings.FormAddress = "forms@example.test";
    // The settings file is written enciphered with the file key, as Save would write it, so the
    // token reads FormAddress through the normal loader.
    WriteFileBytes(folder / kEmailParametersFile, foundation::EncryptTextWithFileKey(EmailParametersText(settings)));
    EXPECT_EQ(Expand("[COMPANYFORMEMAIL]"), "forms@example.test");
    // Matching is case-sensitive. The replacement is not scanned again, so replacing "[K]" with
    // "[K]" leaves the text unchanged.
    EXPECT_EQ(ReplaceBracketToken("[K] [k] [K]", "K", "[K]"), "[K] [k] [K]");
    EXPECT_EQ(ReplaceBracketToken("[K] [k] [K]", "K", ""), " [k] ");
}

TEST_F(ConfirmationTest, TheFormsOwnTemplateIsChosen) {
    // Without a template file for the form there is no mail at all.
    EXPECT_FALSE(BuildConfirmationMail(context, "Loan", kRecord));
    Put("Loan.txt", "<BODY>[Name]");
    auto mail = BuildConfirmationMail(context, "Loan", kRecord);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->body, "<BODY>Ann");
    // HTML is decided from the "<BODY>" tag in the template, not from the file's extension.
    EXPECT_TRUE(mail->html);
    Put("Loan.htm", "Hello [Tag]");
    // The lower-case form name still finds the Loan files, and once Loan.htm exists it is the
    // template used.
    mail = BuildConfirmationMail(context, "loan", "Tag: <b>x</b>\r\n");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->body, "Hello <b>x</b>");
    // No "<BODY>" in Loan.htm, so the mail is plain and the markup value is not escaped.
    EXPECT_FALSE(mail->html);
    // A form name containing a path is refused, so no template outside the folder is read.
    EXPECT_FALSE(BuildConfirmationMail(context, "../Loan", kRecord));
}

TEST_F(ConfirmationTest, OptInMailCarriesTheLinkOfANewPendingKey) {
    // No opt-in template exists yet, so there is no mail and no pending key.
    EXPECT_FALSE(BuildOptInConfirmationMail(context, "Loan", kRecord, "\\17"));
    Put("OptInConfirmation.htm", "<body>delivered [OPTINSCRIPT]");
    // Two opt-in templates exist; the body shows that the "-1" one is used for this form.
    Put("OptInConfirmation-1.htm", "<body>Dear [Contact_Name], <a href=\"[OPTINSCRIPT]\">yes</a> [OPTINSCRIPT]");
    auto body = BuildOptInConfirmationMail(context, "Loan", kRecord, "\\17");
    ASSERT_TRUE(body);
    COptInManager manager;
    std::string reference;
    // Building the mail registered exactly one pending key in the opt-in list file.
    const auto records = UnpackPendingOptIns(ReadFileBytes(folder / kOptInListFile));
    ASSERT_EQ(records.size(), 1u);
    // A reference starting with a backslash gets the form name put in front of it.
    EXPECT_EQ(records[0].reference, "Loan\\17");
    // The link is the company's https site, the form script with the opt-in command, and the new
    // key.
    const std::string link =
        "https://www.example.test/form.php?XXXXXCOMMANDXXXXX=@@@@@OPTINCOMMAND@@@@@" + records[0].key;
    // The second token is no field of the record: it becomes empty.
    EXPECT_EQ(*body, "<body>Dear Ann Lee, <a href=\"" + link + "\">yes</a> ");

    // A form's own https site replaces the company's in the link.
    loan->https_site = "https://forms.example.test";
    body = BuildOptInConfirmationMail(context, "Loan", kRecord, "Loan\\18");
    ASSERT_TRUE(body);
    EXPECT_NE(body->find("https://forms.example.test/form.php?XXXXXCOMMANDXXXXX=@@@@@OPTINCOMMAND@@@@@"),
              std::string::npos);
}

// The opt-in mail always goes out as HTML: a template without "<body" still gets escaped values.
TEST_F(ConfirmationTest, OptInMailEscapesValuesEvenWithoutABodyTag) {
    Put("OptInConfirmation.htm", "Dear [Tag], [OPTINSCRIPT]");
    auto body = BuildOptInConfirmationMail(context, "Loan", kRecord, "Loan\\17");
    ASSERT_TRUE(body);
    // rfind at position 0 checks that the body starts with the escaped value, then the link.
    EXPECT_EQ(body->rfind("Dear &lt;b&gt;x&lt;/b&gt;, https://www.example.test/form.php?", 0), 0u) << *body;
}

TEST_F(ConfirmationTest, NoOptInMailWhenNothingCanBeRegistered) {
    Put("OptInConfirmation.htm", "<body>[OPTINSCRIPT]");
    // A folder stands where the list file should be, so no key can be stored. The mail must then
    // not be built, since its link would lead nowhere.
    std::filesystem::create_directory(folder / kOptInListFile);
    EXPECT_FALSE(BuildOptInConfirmationMail(context, "Loan", kRecord, "\\17"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / kOptInListFile));
}

}  // namespace
