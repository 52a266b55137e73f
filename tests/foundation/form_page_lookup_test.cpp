// The form tools that find a form's page by its name: through the catalogue's lookup or the PayPal provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/form_page_lookup.h"
#include "foundation/html_form_fields.h"
#include "foundation/html_page_edit.h"
#include "platform/ascii_case.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// Contact shows only its form; every other name is unknown. Restores the empty hooks at the end.
class FormLookupTest : public ::testing::Test {
protected:
    // The lookup answers only "Contact", ignoring case, with the page in the temporary folder and
    // the flag true. That flag is what makes TrimFormPage trim Contact's page in the last test.
    void SetUp() override {
        contact_ = (folder_ / "Contact.htm").string();
        SetFormPageLookup([this](std::string_view name) -> std::optional<FormPageInfo> {
            if (!platform::EqualsNoCase(name, "Contact")) return std::nullopt;
            return FormPageInfo{contact_, true};
        });
    }
    // Both hooks are global, so they are emptied to keep them from reaching other tests.
    void TearDown() override {
        SetFormPageLookup(nullptr);
        SetPayPalTransactionPageProvider(nullptr);
    }
    test_support::TempFolder folder_;
    std::string contact_;
};

// One form with a text input named n and a submit input, between two paragraphs.
const std::string kPage = "<p>x</p><form a=1><input type=text name=n><input type=submit></form><p>y</p>";

TEST_F(FormLookupTest, PayPalFieldsComeFromItsProvider) {
    std::vector<std::string> names = {"stale"}, kinds;
    // With no provider the PayPal form has no fields: the call returns false, the names are
    // cleared and there is no field text.
    EXPECT_FALSE(GetFormFieldNamesAndTypes("PAYPAL_TRANSACTION", names, kinds));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(FormFieldTextOf("PAYPAL_TRANSACTION"), std::nullopt);
    SetPayPalTransactionPageProvider(
        [] { return std::string("<form><input type=hidden name=txn_id><input name=payer_email></form>"); });
    // The name matches ignoring case. An input without a type gets an empty kind.
    EXPECT_TRUE(GetFormFieldNamesAndTypes("paypal_transaction", names, kinds));
    EXPECT_EQ(names, (std::vector<std::string>{"txn_id", "payer_email"}));
    EXPECT_EQ(kinds, (std::vector<std::string>{"hidden", ""}));
}

TEST_F(FormLookupTest, FormFieldsComeFromThePageTheCatalogueNames) {
    test_support::WriteFileBytes(contact_, kPage);
    std::vector<std::string> names, kinds;
    EXPECT_TRUE(GetFormFieldNamesAndTypes("contact", names, kinds));
    EXPECT_EQ(names, std::vector<std::string>{"n"});  // the submit input has no name
    EXPECT_EQ(kinds, std::vector<std::string>{"text"});
    // Field text is each field name followed by ": " and CRLF.
    EXPECT_EQ(FormFieldTextOf("Contact"), "n: \r\n");
    EXPECT_FALSE(GetFormFieldNamesAndTypes("Unknown", names, kinds));
    EXPECT_EQ(FormFieldTextOf("Unknown"), std::nullopt);
}

TEST_F(FormLookupTest, TrimFormPageFollowsTheFormsSetting) {
    test_support::WriteFileBytes(contact_, kPage);
    // For Contact the paragraphs and the submit input go. The form is wrapped in html and body
    // lines ending in CRLF.
    EXPECT_TRUE(TrimFormPage(contact_, "Contact.htm"));
    EXPECT_EQ(test_support::ReadFileBytes(contact_),
              "<html>\r\n<body>\r\n<form a=1><input type=text name=n>\r\n</form>\r\n</body>\r\n</html>\r\n");
    const auto unknown = folder_ / "Unknown.htm";
    test_support::WriteFileBytes(unknown, kPage);
    // An unknown form's page is left unchanged, yet the call still returns true.
    EXPECT_TRUE(TrimFormPage(unknown.string(), "Unknown.htm"));
    EXPECT_EQ(test_support::ReadFileBytes(unknown), "<p>x</p><form a=1><input type=text name=n></form><p>y</p>");
}

}  // namespace
