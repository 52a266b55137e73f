// The page of a PayPal record from sample templates of the office, and the delivered form configuration.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/file_times.h"
#include "foundation/form_page_lookup.h"
#include "foundation/form_template.h"
#include "foundation/paypal_form_config.h"
#include "mail/paypal_page.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// Builds the page for a PayPal record from templates in paypal/ inside a temporary current folder.
// SetUp writes a main template whose [BODY] receives the selected parts, plus Buyer, product,
// item, payment and recurring parts that show plainly which ones were used. The tests check which
// parts a record's fields select, how numbered own templates and custom.htm change the page, and
// how the templates' time is taken from the watched files. They also check that the delivered
// PAYPAL_TRANSACTION configuration loads, rebuilds byte for byte and installs over an older copy,
// and that hooks give the foundation layer the page and the time.
class PayPalPageTest : public ::testing::Test {
protected:
    TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};

    void SetUp() override {
        std::filesystem::create_directory(folder / "paypal");
        Put("main.txt", "<html><body>[BODY]</body></html>");
        Put("Buyer.txt", "B");
        Put("product.txt", "P{[ITEMS]}");
        Put("item.txt", "I[ITEMNUMBERTITLE]:item_name[UNDERSCOREITEMNUMBER]#[ITEMNUMBER];");
        Put("payment.txt", "PAY");
        Put("recurring.txt", "REC");
    }
    void Put(const std::string& name, const std::string& text) { WriteFileBytes(folder / "paypal" / name, text); }
};

TEST_F(PayPalPageTest, PartsFollowTheRecordsFields) {
    // Parts are joined by this separator, and the Buyer part always comes first.
    const std::string br = "\r\n<br>\r\n";
    struct Case {
        const char* record;
        bool force;
        std::string body;
    } cases[] = {
        {"first_name: Ann\r\n", false, "B"},
        {"", true, "B" + br + "PAY" + br + "REC"},
        {"mc_gross: 5\r\n", false, "B" + br + "PAY"},
        {"payment_date: x\r\n", false, "B" + br + "PAY"},
        {"amount: 5\r\n", false, "B" + br + "REC"},
        {"time_created: x\r\n", false, "B" + br + "REC"},
        {"amount_per_cycle: 5\r\n", false, "B" + br + "REC"},
        {"item_name1: W\r\nitem_name2: G\r\nitem_name4: X\r\n", false,
         "B" + br + "P{I1:item_name_1#1;I2:item_name_2#2;}"},
        {"item_name: W\r\n", false, "B" + br + "P{I1:item_name#;}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildPayPalPage(c.record, c.force), "<html><body>" + c.body + "</body></html>") << c.record;
    }
}

TEST_F(PayPalPageTest, OwnTemplatesWinAndCustomIsReducedToItsForm) {
    // Buyer-1.txt replaces Buyer.txt. Of custom.htm only the inside of the FORM element is kept,
    // tags are matched regardless of case and comments are removed; custom.htm is appended after
    // Buyer with the separator.
    Put("Buyer-1.txt", "OWN");
    Put("custom.htm", "<p>x</p><FORM action=\"a\"><!-- note --><input name=\"gift\"></Form>tail");
    EXPECT_EQ(BuildPayPalPage("", false), "<html><body>OWN\r\n<br>\r\n<input name=\"gift\"></body></html>");
    // Without a form element, only the comment is stripped.
    Put("custom.htm", "<!-- only --><b>plain</b>");
    EXPECT_EQ(BuildPayPalPage("", false), "<html><body>OWN\r\n<br>\r\n<b>plain</b></body></html>");
    // Without a main template the page is empty; a missing part counts as empty.
    std::filesystem::remove(folder / "paypal" / "main.txt");
    EXPECT_EQ(BuildPayPalPage("mc_gross: 1\r\n", true), "");
    // Writing an empty page still succeeds and creates an empty file.
    EXPECT_TRUE(WritePayPalPageFile("", "page.htm"));
    EXPECT_EQ(ReadFileBytes(folder / "page.htm"), "");
}

TEST_F(PayPalPageTest, TemplatesTimeIsTheLatestOfTheWatchedFiles) {
    const std::int64_t base = 1'700'000'000;
    struct Case {
        const char* file;
        std::int64_t time;
        std::int64_t expected;
    } cases[] = {
        {"Buyer.txt", base, base},
        {"item.txt", base + 900, base},  // not watched
        {"recurring.txt", base + 10, base + 10},
        {"custom.htm", base + 20, base + 20},
        {"payment-1.txt", base + 30, base + 30},
    };
    // All SetUp files are set to an older time first, so only the file of each case can be the
    // latest.
    for (const char* name : {"Buyer.txt", "item.txt", "payment.txt", "recurring.txt", "product.txt", "main.txt"}) {
        foundation::SetFileModifiedTime(base - 100, "paypal/" + std::string(name));
    }
    for (const Case& c : cases) {
        // Files such as custom.htm and payment-1.txt are created before their time is set.
        if (!std::filesystem::exists(folder / "paypal" / c.file)) Put(c.file, "x");
        ASSERT_TRUE(foundation::SetFileModifiedTime(c.time, "paypal/" + std::string(c.file)));
        EXPECT_EQ(GetPayPalTemplatesTime(), c.expected) << c.file;
    }
    // payment-1.txt hides payment.txt, whatever its time.
    foundation::SetFileModifiedTime(base + 5000, "paypal/payment.txt");
    EXPECT_EQ(GetPayPalTemplatesTime(), base + 30);
    // With no template folder the time is 0.
    std::filesystem::remove_all(folder / "paypal");
    EXPECT_EQ(GetPayPalTemplatesTime(), 0);
}

TEST(PayPalFormConfig, TheDeliveredConfigurationInstallsOverAnOlderOne) {
    const std::string delivered =
        ReadFileBytes(std::filesystem::path(LEDGERWELL_SOURCE_DIR) / "package" / "paypal" / "PAYPAL_TRANSACTION.txt");
    foundation::CHtmlFormTemplate form;
    // Loads the delivered text from the source tree; BuildConfigText must reproduce it exactly.
    form.LoadConfig(delivered);
    EXPECT_EQ(form.form_name, "PAYPAL_TRANSACTION");
    EXPECT_EQ(form.name_field, "PAYPALXXX_full_name");
    EXPECT_EQ(form.contact_field, "PAYPALXXX_contact_name");
    EXPECT_EQ(form.phone_field, "contact_phone");
    EXPECT_EQ(form.email_field, "payer_email");
    EXPECT_TRUE(form.new_file_list);
    EXPECT_EQ(form.second_name_field, "payer_business_name");
    EXPECT_EQ(form.BuildConfigText(), delivered);

    TempFolder folder;
    test_support::ScopedCurrentFolder current(folder.path());
    std::filesystem::create_directories(folder / "paypal");
    std::filesystem::create_directories(folder / "Config");
    WriteFileBytes(folder / "paypal" / "PAYPAL_TRANSACTION.txt", delivered);
    // The copy in Config has the same form name but different content and a padded tail, and the
    // install replaces all of it.
    WriteFileBytes(folder / "Config" / "PAYPAL_TRANSACTION.txt", "CHtmlAppTC\r\n-1\r\n-1\r\nPAYPAL_TRANSACTION\r\nold"
                                                                  + std::string(500, ' '));
    EXPECT_TRUE(foundation::InstallPayPalFormConfig());
    EXPECT_EQ(ReadFileBytes(folder / "Config" / "PAYPAL_TRANSACTION.txt"), delivered);
}

}  // namespace

namespace {

TEST_F(PayPalPageTest, TheFormToolsFindThePayPalPage) {
    // Connects the foundation layer's page provider and time hook to this module; the end of the
    // test clears both again.
    InstallPayPalPageHooks();
    EXPECT_EQ(foundation::PayPalTransactionPage(),
              "<html><body>B\r\n<br>\r\nPAY\r\n<br>\r\nREC</body></html>");
    // The ODBC store's column cache sees the templates' time.
    ASSERT_TRUE(foundation::SetFileModifiedTime(1'700'000'000, "paypal/Buyer.txt"));
    for (const char* name : {"payment.txt", "recurring.txt"}) {
        foundation::SetFileModifiedTime(1'600'000'000, "paypal/" + std::string(name));
    }
    // Buyer.txt, at 1'700'000'000, is the latest watched file, so that is the reported time.
    EXPECT_EQ(foundation::GetPayPalTemplatesTime(), 1'700'000'000);
    foundation::SetPayPalTransactionPageProvider({});
    foundation::SetPayPalTemplatesTimeHook({});
}

}  // namespace
