// A PayPal notice condensed into a record with a product list, and its item fields set again for display.
#include <gtest/gtest.h>

#include "mail/paypal_products.h"
#include "mail/paypal_record.h"
#include "mail/submission_mail.h"
#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;

namespace {

constexpr char kNotice[] =
    "XXXPAYPAL1: \r\nfirst_name: Ann\r\nlast_name: Lee\r\npayer_business_name: \r\n"
    "item_name1: Widget\r\nitem_number1: W1\r\noption_name1_1: Color\r\noption_selection1_1: Red\r\nquantity1: 2\r\n"
    "item_name2: Gadget\r\nitem_number2: G2\r\nquantity2: 1\r\nmc_gross: 12.00\r\n";

// The seven per-item field patterns, with '%' standing for the item number, so each item brings
// seven fields and two items bring the fourteen counted further down.
const char* kItemFields[] = {"item_name%", "item_number%", "option_name1_%", "option_selection1_%",
                             "option_name2_%", "option_selection2_%", "quantity%"};

// Replaces the first '%' with n, e.g. ("option_name1_%", 2) gives "option_name1_2"; the pattern
// must hold a '%', since replace at npos throws std::out_of_range.
std::string Numbered(const char* pattern, int n) {
    std::string name = pattern;
    name.replace(name.find('%'), 1, std::to_string(n));
    return name;
}

// Each test gets a fresh temporary folder as its current folder and a fake clock, so the catalogue
// file written by WithPayPalDerivedFields lands in that folder.
class PayPalRecordTest : public ::testing::Test {
protected:
    TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
};

// The product list holds seven tab-terminated values per item in pattern order, so Widget gives
// "Widget W1 Color Red (empty) (empty) 2" and Gadget, without options, has four empty columns
// before its quantity 1.
TEST_F(PayPalRecordTest, ItemsBecomeOneProductList) {
    const std::string record = WithPayPalDerivedFields(kNotice);
    EXPECT_NE(record.find("PAYPALXXX_product_list: Widget\tW1\tColor\tRed\t\t\t2\tGadget\tG2\t\t\t\t\t1\t\r\n"),
              std::string::npos)
        << record;
    // Condensing removes every numbered item field: none of the fourteen names remain in the
    // record.
    for (int n = 1; n <= 2; ++n) {
        for (const char* pattern : kItemFields) EXPECT_FALSE(RecordHasField(record, Numbered(pattern, n))) << pattern;
    }
    EXPECT_NE(record.find("PAYPALXXX_full_name: Ann Lee\r\n"), std::string::npos);
    EXPECT_NE(record.find("PAYPALXXX_contact_name: Ann Lee\r\n"), std::string::npos);
    EXPECT_NE(record.find("mc_gross: 12.00\r\n"), std::string::npos);
    // The catalogue gets one line per item with eight tab-terminated columns; the quantity,
    // present in the product list, is not in it.
    EXPECT_EQ(ReadFileBytes(folder / kPayPalCatalogueFile),
              "Widget\tW1\tColor\tRed\t\t\t\t\t\r\nGadget\tG2\t\t\t\t\t\t\t\r\n");

    const std::string shown = RestorePayPalItemFields(record);
    int restored = 0;
    for (int n = 1; n <= 2; ++n) {
        for (const char* pattern : kItemFields) restored += RecordHasField(shown, Numbered(pattern, n)) ? 1 : 0;
    }
    // All seven fields of both items come back, Gadget's four option fields included, although the
    // notice never had them.
    EXPECT_EQ(restored, 14);
    EXPECT_NE(shown.find("option_selection1_1: Red\r\n"), std::string::npos);
    EXPECT_NE(shown.find("quantity2: 1\r\n"), std::string::npos);
    // Condensed again (the save of an opened record), the list is the same.
    EXPECT_NE(WithPayPalDerivedFields(shown).find("Widget\tW1\tColor\tRed\t\t\t2\tGadget\tG2\t\t\t\t\t1\t"),
              std::string::npos);
}

// Cases: a business name wins over first and last name; unnumbered item fields make a single item;
// a tab inside a value becomes a space so it cannot split a column; numbering stops at the first
// gap. A missing last name leaves "Ann " with its trailing space.
TEST_F(PayPalRecordTest, NamesSingleItemsAndValuesWithTabs) {
    struct Case {
        const char* notice;
        const char* full_name;
        const char* list;
    } cases[] = {
        {"first_name: Ann\r\nlast_name: Lee\r\npayer_business_name: Acme Ltd\r\n", "Acme Ltd", ""},
        {"first_name: Ann\r\nitem_name: Hat\r\nitem_number: H1\r\nquantity: 3\r\n", "Ann ", "Hat\tH1\t\t\t\t\t3\t"},
        {"first_name: Ann\r\nitem_name1: A\tB\r\nitem_number1: 1\r\noption_name1_1: Size\r\noption_selection1_1: \r\n",
         "Ann ", "A B\t1\tSize\t\t\t\t\t"},
        // item_name3 without item_name2 is not an item of the cart.
        {"item_name1: A\r\nitem_name3: C\r\n", " ", "A\t\t\t\t\t\t\t"},
    };
    for (const Case& c : cases) {
        const std::string record = WithPayPalDerivedFields(c.notice);
        EXPECT_NE(record.find(std::string("PAYPALXXX_full_name: ") + c.full_name + "\r\n"), std::string::npos)
            << record;
        EXPECT_NE(record.find(std::string("PAYPALXXX_product_list: ") + c.list + "\r\n"), std::string::npos)
            << record;
    }
    // The loop shares one folder, so the catalogue collects the lines of every case in order; the
    // first case has no items and adds nothing, and "Size", whose selection is empty, is not in
    // the "A B" line.
    EXPECT_EQ(ReadFileBytes(folder / kPayPalCatalogueFile),
              "Hat\tH1\t\t\t\t\t\t\t\r\nA B\t1\t\t\t\t\t\t\t\r\nA\t\t\t\t\t\t\t\t\r\n");
}

// The whole name must match, in any case; "PAYPAL" alone and the empty string do not.
TEST(PayPalForm, NameIgnoresCase) {
    EXPECT_TRUE(IsPayPalForm("PAYPAL_TRANSACTION"));
    EXPECT_TRUE(IsPayPalForm("paypal_transaction"));
    EXPECT_FALSE(IsPayPalForm(""));
    EXPECT_FALSE(IsPayPalForm("PAYPAL"));
}

}  // namespace
