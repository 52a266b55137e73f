/*
 * Decides whether a PayPal record's product list satisfies a set of report filters, and builds
 * filters from a product list. Both matchers split the list with SplitPayPalProductList and share
 * one loop that compares either item names or item numbers. FillPayPalCheckListCell turns each
 * item back into a filter through AddPayPalFilter.
 */
#include "mail/paypal_filters.h"

#include <utility>

#include "mail/paypal_products.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

bool Accepts(const std::vector<std::string>& values, const std::string& selection) {
    // A filter that lists no values for an option accepts any selection, including an empty one.
    if (values.empty()) return true;
    for (const std::string& value : values) {
        if (platform::EqualsNoCase(value, selection)) return true;
    }
    return false;
}

// Filters combine with AND, but each filter needs only one matching item, and one item may satisfy
// several filters. With no filters the result is true, even for an empty product list.
bool MatchFilters(std::string_view product_list, const std::vector<CPayPalFilterType>& filters, bool by_name) {
    const std::vector<PayPalItem> items = SplitPayPalProductList(product_list);
    for (const CPayPalFilterType& filter : filters) {
        bool passed = false;
        for (const PayPalItem& item : items) {
            // Name, first selection and second selection must all match on the same item; a name
            // match on one item and a selection match on another do not count.
            if (platform::EqualsNoCase(by_name ? item.name : item.number, filter.product) &&
                Accepts(filter.option1_values, item.option_selection1) &&
                Accepts(filter.option2_values, item.option_selection2)) {
                passed = true;
                break;
            }
        }
        if (!passed) return false;
    }
    return true;
}

}  // namespace

int AddPayPalFilter(std::vector<CPayPalFilterType>& filters, CPayPalFilterType filter) {
    filters.push_back(std::move(filter));
    return static_cast<int>(filters.size()) - 1;
}

bool MatchPayPalNameFilters(std::string_view product_list, const std::vector<CPayPalFilterType>& filters) {
    return MatchFilters(product_list, filters, true);
}

bool MatchPayPalNumberFilters(std::string_view product_list, const std::vector<CPayPalFilterType>& filters) {
    return MatchFilters(product_list, filters, false);
}

void FillPayPalCheckListCell(bool names, std::string_view product_list, std::vector<CPayPalFilterType>& filters) {
    for (const PayPalItem& item : SplitPayPalProductList(product_list)) {
        CPayPalFilterType filter;
        filter.product = names ? item.name : item.number;
        // Empty selections are left out, so the new filter accepts any value for that option.
        if (!item.option_selection1.empty()) filter.option1_values.push_back(item.option_selection1);
        if (!item.option_selection2.empty()) filter.option2_values.push_back(item.option_selection2);
        AddPayPalFilter(filters, std::move(filter));
    }
}

}  // namespace mail
