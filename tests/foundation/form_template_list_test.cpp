// The form catalogue: order, names that would become paths, and which form a record text belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/company_data.h"
#include "foundation/form_name.h"
#include "foundation/form_template_list.h"
#include "foundation/html_field_list.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// Builds a bare template with only its name and name field set.
std::unique_ptr<CHtmlFormTemplate> Form(std::string name, std::string name_field = "") {
    auto form = std::make_unique<CHtmlFormTemplate>();
    form->form_name = std::move(name);
    form->name_field = std::move(name_field);
    return form;
}

std::vector<std::string> Names(const CHtmlFormTemplateList& list) {
    std::vector<std::string> names;
    for (const auto& form : list) names.push_back(form->form_name);
    return names;
}

// Makes a temporary folder current so the relative "data" paths land there.
class InProgramFolder : public testing::Test {
protected:
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder current_{folder_.path()};
};

TEST_F(InProgramFolder, AddKeepsNameOrderAndMakesTheRecordFolder) {
    std::filesystem::create_directory("data");
    CHtmlFormTemplateList list;
    // Order ignores case, B then c then E. Add also makes data/<name> for each form.
    for (const char* name : {"contact", "BusVisa", "EmplApp1"}) EXPECT_TRUE(list.Add(Form(name)));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"BusVisa", "contact", "EmplApp1"}));
    EXPECT_TRUE(std::filesystem::is_directory("data/contact"));
    // FindByName ignores case but needs the whole name, so "Contac" finds nothing.
    ASSERT_NE(list.FindByName("CONTACT"), nullptr);
    EXPECT_EQ(list.FindByName("CONTACT")->form_name, "contact");
    EXPECT_EQ(list.FindByName("Contac"), nullptr);
    // An existing folder is fine.
    EXPECT_TRUE(list.Add(Form("BusVisa")));
}

TEST_F(InProgramFolder, NamesDifferingInCaseAreBothKept) {
    std::filesystem::create_directory("data");
    CHtmlFormTemplateList list;
    auto first = Form("Contact", "first");
    list.Add(Form("Zeta"));
    list.Add(std::move(first));
    list.Add(Form("contact", "second"));
    // Names differing only in case sort together in the order they were added. FindByName and
    // Remove act on the first of them, the one whose name field is "first".
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Contact", "contact", "Zeta"}));
    EXPECT_EQ(list.FindByName("CONTACT")->name_field, "first");
    EXPECT_TRUE(list.Remove("CONTACT"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"contact", "Zeta"}));
    EXPECT_FALSE(list.Remove("nope"));
}

TEST_F(InProgramFolder, NamesThatWouldLeaveTheirFolderAreRefused) {
    std::filesystem::create_directory("data");
    CHtmlFormTemplateList list;
    // Empty names, path separators, a leading dot, a drive colon, wildcard and quote characters,
    // angle brackets, the pipe, and control characters are all refused. No folder is made for any
    // of them.
    for (const char* name :
         {"", "../x", "a/b", ".hid", "a\tb", "a\\b", "c:x", "a*", "a?", "a\"b", "<a>", "a|b", "a\r\nb", "a\x7f"}) {
        EXPECT_FALSE(IsValidFormName(name)) << name;
        EXPECT_FALSE(list.Add(Form(name))) << name;
    }
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(std::filesystem::is_empty("data"));
    EXPECT_FALSE(std::filesystem::exists("x"));
    // Spaces, an inner dot, non-ASCII letters and underscores are accepted.
    for (const char* name : {"Contact", "Loan App 2", "a.b", "Ümlaut", "PAYPAL_TRANSACTION"}) {
        EXPECT_TRUE(IsValidFormName(name)) << name;
    }
}

// A: "Name", Contact: "Contact_Name", E: empty name field, EmplApp1: "First_Name_001".
class Catalogue : public InProgramFolder {
protected:
    // Only Contact sets the company flag, a second name field and a site of its own; E has an
    // empty name field.
    void SetUp() override {
        std::filesystem::create_directory("data");
        list_.Add(Form("A", "Name"));
        auto contact = Form("Contact", "Contact_Name");
        contact->company_name_flag = true;
        contact->second_name_field = "Company";
        contact->https_site = "https://forms.example";
        list_.Add(std::move(contact));
        list_.Add(Form("E", ""));
        list_.Add(Form("EmplApp1", "First_Name_001"));
    }
    CHtmlFormTemplateList list_;
};

TEST_F(Catalogue, IdentifyFormMatchesTheNameFieldOnlyWhereItOpensALine) {
    struct Case {
        std::string text;
        std::string form;  // empty: none
    };
    // A name field counts only where it opens a line, ignoring case, followed by a colon, so
    // "Last_Name" is not A's "Name". Text after a NUL is ignored, an empty name field never
    // matches, and a miss clears the form name.
    const std::vector<Case> cases = {
        {"First_Name_001: Ann\r\n", "EmplApp1"},
        // A comment quoting another form's field, and a field name that ends in "Name", do not count.
        {"Contact_Name: Bo\r\nComments: see First_Name_001: x\r\n", "Contact"},
        {"Last_Name: Lee\r\n", ""},
        {"Comments: x\r\nfirst_name_001: y\r\n", "EmplApp1"},
        {"Name: Ann\r\n", "A"},
        {"Comments: x\nName: Ann\n", "A"},
        {"no fields here", ""},
        {"", ""},
        {":\r\n", ""},
        {std::string("Comments: x\0Name: y\r\n", 21), ""},
    };
    for (const auto& c : cases) {
        std::string form = "stale";
        EXPECT_EQ(list_.IdentifyForm(c.text, form), !c.form.empty()) << c.text;
        EXPECT_EQ(form, c.form) << c.text;
        const CHtmlFormTemplate* found = list_.FindByRecordText(c.text);
        EXPECT_EQ(found ? found->form_name : "", c.form) << c.text;
    }
}

TEST_F(Catalogue, LookupsByNameField) {
    // The key field is the name field of the form the text is identified as, or empty when there
    // is none.
    EXPECT_EQ(list_.GetKeyFieldForText("Last_Name: Lee"), "");
    EXPECT_EQ(list_.GetKeyFieldForText("Contact_Name: Bo"), "Contact_Name");
    // These lookups take a name field, matched ignoring case.
    EXPECT_TRUE(list_.GetCompanyNameFlag("contact_name"));
    EXPECT_FALSE(list_.GetCompanyNameFlag("Unknown"));
    std::string second = "stale";
    EXPECT_TRUE(list_.GetSecondNameField("CONTACT_NAME", second));
    EXPECT_EQ(second, "Company");
    EXPECT_FALSE(list_.GetSecondNameField("Unknown", second));
    EXPECT_EQ(second, "");
    EXPECT_EQ(list_.GetFormNameByKeyField("FIRST_NAME_001"), "EmplApp1");
    EXPECT_EQ(list_.GetFormNameByKeyField("Unknown"), "");

    EXPECT_FALSE(list_.AnyUsesNewFileList());
    // AnyUsesNewFileList turns true once a single form sets new_file_list.
    list_.FindByName("E")->new_file_list = true;
    EXPECT_TRUE(list_.AnyUsesNewFileList());

    // A catalogue of one form files every text under it.
    CHtmlFormTemplateList one;
    one.Add(Form("Contact", "Contact_Name"));
    for (const char* text : {"", "Last_Name: Lee", "anything"}) EXPECT_EQ(one.GetKeyFieldForText(text), "Contact_Name");
}

TEST_F(Catalogue, HandlerUrlPrefersTheFormsOwnSite) {
    // The handler is the form's own site plus "/form.php" when it has one, matched ignoring case.
    // Otherwise, as for EmplApp1 or an unknown form, the company's site is used.
    CCompanyData company;  // no "company.txt" here
    company.info.https_web_site = "https://secure.acme.example";
    EXPECT_EQ(company.GetFormHandlerUrl(list_, "Contact"), "https://forms.example/form.php");
    EXPECT_EQ(company.GetFormHandlerUrl(list_, "contact"), "https://forms.example/form.php");
    EXPECT_EQ(company.GetFormHandlerUrl(list_, "EmplApp1"), "https://secure.acme.example/form.php");
    EXPECT_EQ(company.GetFormHandlerUrl(list_, "Unknown"), "https://secure.acme.example/form.php");
}

}  // namespace

namespace {

// The form tools find a catalogued form's page through the catalogue's lookup, and list its fields in page order.
TEST_F(InProgramFolder, FieldListOfAFormComesFromItsCataloguedPage) {
    std::filesystem::create_directories("srchtm");
    // The page holds an input, a textarea, a select and a submit input; fields are listed in page
    // order, and the submit input is not among them.
    test_support::WriteFileBytes("srchtm/Contact.htm",
                                 "<form><input name=LastName><textarea name=Notes></textarea>"
                                 "<select name=State><option>NH</select><input type=submit></form>");
    CHtmlFormTemplateList list;
    auto contact = Form("Contact");
    contact->page_path = "srchtm/Contact.htm";
    ASSERT_TRUE(list.Add(std::move(contact)));
    // The lookup is built from the catalogue, so it finds the page through page_path. It is
    // global, so it is emptied at the end.
    SetFormPageLookup(FormPageLookupFor(list));

    std::vector<std::string> names;
    CHtmlFieldList::ForForm("contact").GetFieldNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"LastName", "Notes", "State"}));
    // A form the catalogue lacks gives no field text.
    EXPECT_FALSE(CHtmlFieldList::ForForm("Unknown").HasFieldText());
    SetFormPageLookup(nullptr);
}

}  // namespace
