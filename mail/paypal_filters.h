// Product filters of the reports over PayPal records: a product by name or number, with the option values it
// must have been bought in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail {

class CPayPalFilterType {
public:
    CPayPalFilterType() = default;

    std::string product;       // the product's name or number
    std::string option1_name;  // the names of the product's two options
    std::string option2_name;
    std::vector<std::string> option1_values;  // accepted selections; empty accepts any
    std::vector<std::string> option2_values;
};

// Appends the filter; its index.
int AddPayPalFilter(std::vector<CPayPalFilterType>& filters, CPayPalFilterType filter);

// True when, for every filter, the product list holds an item whose name (or number) equals the filter's product
// and whose selections are among the filter's values where it lists any; all comparisons ignore ASCII case.
bool MatchPayPalNameFilters(std::string_view product_list, const std::vector<CPayPalFilterType>& filters);
bool MatchPayPalNumberFilters(std::string_view product_list, const std::vector<CPayPalFilterType>& filters);

// One new filter per item of the product list: its name (names flag) or number, and its non-empty selections as
// the accepted values.
void FillPayPalCheckListCell(bool names, std::string_view product_list, std::vector<CPayPalFilterType>& filters);

}  // namespace mail
