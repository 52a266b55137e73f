// The product catalogue "paypal_products.txt" and the report filters over product lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "mail/paypal_filters.h"
#include "mail/paypal_products.h"
#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// Tests the product catalogue kPayPalCatalogueFile and the report filters over product lists. Item
// builds a list through AppendPayPalItem, one item at a time: name, number, two option names with
// their selections, and a quantity. MergeProducts folds each item of a list into the catalogue,
// one CRLF line per product with its name, number and two option groups of values, and it works
// only while it can lock the file. CPayPalManager reads the catalogue once and answers product and
// option queries. The filter functions test whether a list satisfies a set of product filters,
// matched by item name or by item number.
std::string Item(const char* name, const char* number, const char* o1 = "", const char* s1 = "", const char* o2 = "",
                 const char* s2 = "", const char* quantity = "1") {
    std::string list;
    AppendPayPalItem({name, number, o1, s1, o2, s2, quantity}, list);
    return list;
}

class PayPalCatalogueTest : public ::testing::Test {
protected:
    TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};

    std::string Catalogue() { return ReadFileBytes(folder / kPayPalCatalogueFile); }
    void Merge(const std::string& list) { EXPECT_TRUE(CPayPalManager().MergeProducts(list)) << list; }
};

TEST_F(PayPalCatalogueTest, NewProductsGetALineEach) {
    // One list can hold several items; quantity is not stored, and each product gets its own line.
    Merge("Widget\tW1\tColor\tRed\t\t\t2\tGadget\tG2\t\t\t\t\t1\t");
    EXPECT_EQ(Catalogue(), "Widget\tW1\tColor\tRed\t\t\t\t\t\r\nGadget\tG2\t\t\t\t\t\t\t\r\n");
}

TEST_F(PayPalCatalogueTest, MergingGrowsOptionGroups) {
    struct Step {
        std::string list;
        const char* catalogue;
    } steps[] = {
        {Item("Widget", "W1", "Color", "Red"), "Widget\tW1\tColor\tRed\t\t\t\t\t\r\n"},
        {Item("Widget", "W1", "Color", "Blue"), "Widget\tW1\tColor\tRed\tBlue\t\t\t\t\t\r\n"},
        {Item("widget", "W1", "Color", "red"), "Widget\tW1\tColor\tRed\tBlue\t\t\t\t\t\r\n"},
        // Found by number under a new name: the line keeps its name.
        {Item("Widget2", "w1", "Color", "Green"), "Widget\tW1\tColor\tRed\tBlue\tGreen\t\t\t\t\t\r\n"},
        // The second group: an empty group takes the option's name and the value.
        {Item("Widget", "W1", "", "", "Size", "L"), "Widget\tW1\tColor\tRed\tBlue\tGreen\t\tSize\tL\t\t\r\n"},
        {Item("Widget", "W1", "Colour", "Pink", "Size", "M"),
         "Widget\tW1\tColor\tRed\tBlue\tGreen\tPink\t\tSize\tL\tM\t\t\r\n"},
        // An empty selection counts as no option: nothing changes.
        {Item("Widget", "W1", "Color", ""), "Widget\tW1\tColor\tRed\tBlue\tGreen\tPink\t\tSize\tL\tM\t\t\r\n"},
    };
    for (const Step& step : steps) {
        Merge(step.list);
        EXPECT_EQ(Catalogue(), step.catalogue) << step.list;
    }
}

TEST_F(PayPalCatalogueTest, ANamelessGroupTakesTheOptionName) {
    // Written by a new item that had a selection but no option name.
    Merge(Item("Hat", "H1", "", "Red"));
    EXPECT_EQ(Catalogue(), "Hat\tH1\t\tRed\t\t\t\t\t\r\n");
    Merge(Item("Hat", "H1", "Color", "Blue"));
    EXPECT_EQ(Catalogue(), "Hat\tH1\tColor\tRed\tBlue\t\t\t\t\t\r\n");
}

TEST_F(PayPalCatalogueTest, EmptyLinesGoAndTheFileIsCutToTheNewText) {
    WriteFileBytes(folder / kPayPalCatalogueFile,
                   "Widget\tW1\t\t\t\t\t\t\t\r\n\r\nGadget\tG2\t\t\t\t\t\t\t\n\n");
    Merge(Item("Gadget", "G2"));
    EXPECT_EQ(Catalogue(), "Widget\tW1\t\t\t\t\t\t\t\r\nGadget\tG2\t\t\t\t\t\t\t\r\n");
    // A shorter text than the file held leaves no old bytes behind.
    WriteFileBytes(folder / kPayPalCatalogueFile, "A\t1\t\t\t\t\t\t\t\r\n" + std::string(400, '\n'));
    // The file is cut to the new text, so 400 old line feeds do not survive.
    Merge(Item("A", "1"));
    EXPECT_EQ(Catalogue(), "A\t1\t\t\t\t\t\t\t\r\n");
}

TEST_F(PayPalCatalogueTest, ABusyCatalogueMergesNothing) {
    WriteFileBytes(folder / kPayPalCatalogueFile, "A\t1\t\t\t\t\t\t\t\r\n");
    test_support::LockHolder holder(
        test_support::PythonLockfHolder((folder / kPayPalCatalogueFile).string(), true));
    // The lock is held by another process, so the merge fails and the file is left as it was.
    EXPECT_FALSE(CPayPalManager().MergeProducts(Item("B", "2")));
    holder.Release();
    EXPECT_EQ(Catalogue(), "A\t1\t\t\t\t\t\t\t\r\n");
}

TEST_F(PayPalCatalogueTest, ProductListsAndOptions) {
    std::vector<std::string> names, numbers;
    CPayPalManager empty;
    // Without a catalogue file loading fails and the lists stay empty.
    EXPECT_FALSE(empty.LoadCatalogue());
    empty.GetProductLists(names, numbers);
    EXPECT_TRUE(names.empty());

    WriteFileBytes(folder / kPayPalCatalogueFile,
                   "Widget\tW1\tColor\tRed\tBlue\t\tSize\tL\t\t\r\nGadget\tG2\t\t\t\t\t\t\t\r\n");
    CPayPalManager manager;
    // This manager was never asked to load, yet GetProductLists returns the file's products.
    manager.GetProductLists(names, numbers);
    EXPECT_EQ(names, (std::vector<std::string>{"Widget", "Gadget"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"W1", "G2"}));
    std::string name1, name2;
    std::vector<std::string> values1, values2;
    // The lookup uses the name, ignoring case, when the number is empty, and the number, ignoring
    // case, when the name is empty. Gadget has no options, and a name that matches nothing yields
    // nothing even though W1 exists.
    manager.GetProductOptions("widget", "", name1, values1, name2, values2);
    EXPECT_EQ(name1, "Color");
    EXPECT_EQ(values1, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(name2, "Size");
    EXPECT_EQ(values2, (std::vector<std::string>{"L"}));
    manager.GetProductOptions("", "g2", name1, values1, name2, values2);
    EXPECT_EQ(name1, "");
    EXPECT_TRUE(values1.empty());
    EXPECT_TRUE(values2.empty());
    manager.GetProductOptions("Nothing", "W1", name1, values1, name2, values2);
    EXPECT_EQ(name1, "");
    // Read once: a later change of the file is not seen by the same object.
    WriteFileBytes(folder / kPayPalCatalogueFile, "");
    manager.GetProductLists(names, numbers);
    EXPECT_EQ(names.size(), 2u);
    // Cells are indexed from 0 per row, so column 3 of row 0 is "Red", and column 9 of the Gadget
    // row is empty.
    EXPECT_EQ(manager.Lines().GetField(0, 3), "Red");
    EXPECT_EQ(manager.Lines().GetField(1, 9), "");
}

// Empty value lists place no condition on that option.
CPayPalFilterType Filter(const char* product, std::vector<std::string> values1, std::vector<std::string> values2 = {}) {
    CPayPalFilterType filter;
    filter.product = product;
    filter.option1_values = std::move(values1);
    filter.option2_values = std::move(values2);
    return filter;
}

TEST(PayPalFilters, EveryFilterNeedsAMatchingItem) {
    const std::vector<CPayPalFilterType> red_green{Filter("Widget", {"Red", "Green"})};
    struct Case {
        std::string list;
        std::vector<CPayPalFilterType> filters;
        bool names;
        bool numbers;
    } cases[] = {
        {Item("Widget", "W1", "Color", "green"), red_green, true, false},
        {Item("Widget", "W1", "Color", "Blue"), red_green, false, false},
        {Item("Widget", "W1", "Color", "Blue") + Item("WIDGET", "W1", "Color", "RED"), red_green, true, false},
        {Item("Gadget", "G2"), {}, true, true},
        {"", {Filter("Widget", {})}, false, false},
        {Item("Widget", "W1", "Color", "Red", "Size", "L"), {Filter("Widget", {}, {"M"})}, false, false},
        {Item("Widget", "W1", "Color", "Red") + Item("Gadget", "G2"), {Filter("Widget", {}), Filter("Gadget", {})},
         true, false},
        {Item("Widget", "W1"), {Filter("w1", {})}, false, true},
        {Item("Widget", "W1", "Color", "Red"), {Filter("W1", {"red"}), Filter("G2", {})}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchPayPalNameFilters(c.list, c.filters), c.names) << c.list;
        EXPECT_EQ(MatchPayPalNumberFilters(c.list, c.filters), c.numbers) << c.list;
    }
}

TEST(PayPalFilters, CheckListCellAddsOneFilterPerItem) {
    std::vector<CPayPalFilterType> filters;
    // The first filter added returns index 0.
    EXPECT_EQ(AddPayPalFilter(filters, Filter("First", {})), 0);
    const std::string list = Item("Widget", "W1", "Color", "Red", "Size", "") + Item("Gadget", "G2");
    // true adds one filter per item keyed by name, false one keyed by number. Options with an
    // empty selection, such as Size here, add no value, so Widget's option2_values stays empty.
    FillPayPalCheckListCell(true, list, filters);
    FillPayPalCheckListCell(false, list, filters);
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(filters[1].product, "Widget");
    EXPECT_EQ(filters[1].option1_values, std::vector<std::string>{"Red"});
    EXPECT_TRUE(filters[1].option2_values.empty());
    EXPECT_EQ(filters[2].product, "Gadget");
    EXPECT_EQ(filters[3].product, "W1");
    EXPECT_EQ(filters[4].product, "G2");
    // Filters built from a list match that same list.
    EXPECT_TRUE(MatchPayPalNameFilters(list, {filters[1], filters[2]}));
}

}  // namespace
