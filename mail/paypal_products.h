// The PayPal product catalogue "paypal_products.txt": every product bought so far with the option values seen,
// from which the report filters offer product choices. It only grows.
//
// A line: name TAB number TAB, then two option groups, each the option's name TAB, each known value TAB, and one
// more TAB that ends the group; a product seen without options has two empty groups of three TABs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_lists.h"

namespace mail {

inline constexpr char kPayPalCatalogueFile[] = "paypal_products.txt";
// Each item of a product list is seven TAB-ended values.
inline constexpr int kPayPalItemFieldCount = 7;

// One item of a product list.
struct PayPalItem {
    std::string name;
    std::string number;
    std::string option_name1;
    std::string option_selection1;
    std::string option_name2;
    std::string option_selection2;
    std::string quantity;
};

// The items of a product list, seven values at a time (a last incomplete item gets empty values).
std::vector<PayPalItem> SplitPayPalProductList(std::string_view product_list);
// An item's seven values, each followed by TAB.
void AppendPayPalItem(const PayPalItem& item, std::string& product_list);

// Catalogue lines; fields are counted from 0 and each ends at a TAB.
class CPayPalStringArray : public foundation::CExtStringArray {
public:
    std::string GetField(std::size_t line, int field) const;
};

// One option group of a catalogue line.
struct PayPalOptionGroup {
    std::string name;
    std::vector<std::string> values;
};

// A catalogue line taken apart, and put back together.
struct PayPalCatalogueLine {
    std::string name;
    std::string number;
    PayPalOptionGroup groups[2];
};
PayPalCatalogueLine ParsePayPalCatalogueLine(std::string_view line);
std::string FormatPayPalCatalogueLine(const PayPalCatalogueLine& line);

// One object per operation; it reads the catalogue on its first use and keeps it.
class CPayPalManager {
public:
    // Reads the catalogue once (later calls give true at once). False when it cannot be opened.
    bool LoadCatalogue(CPayPalStringArray& lines);
    bool LoadCatalogue();

    // Field 0 and field 1 of every line, in file order.
    void GetProductLists(std::vector<std::string>& names, std::vector<std::string>& numbers);

    // The two option groups of the product found by name (when the name is not empty), else by number, ASCII
    // case ignored; all empty when none matches.
    void GetProductOptions(std::string_view name, std::string_view number, std::string& option1_name,
                           std::vector<std::string>& option1_values, std::string& option2_name,
                           std::vector<std::string>& option2_values);

    // Merges every item of the product list into the catalogue and rewrites it, holding the file from the read
    // to the write. Nothing is merged when the file cannot be opened.
    bool MergeProducts(std::string_view product_list);

    const CPayPalStringArray& Lines() const { return lines_; }

private:
    bool loaded_ = false;
    std::string file_name_ = kPayPalCatalogueFile;
    CPayPalStringArray lines_;
};

}  // namespace mail
