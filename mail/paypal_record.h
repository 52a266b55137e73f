// A PayPal notice as a record of the form "PAYPAL_TRANSACTION": its numbered item fields condensed into one
// product list for storing, and set again for display.
#pragma once

#include <string>
#include <string_view>

namespace mail {

inline constexpr char kPayPalFullNameField[] = "PAYPALXXX_full_name";
inline constexpr char kPayPalContactNameField[] = "PAYPALXXX_contact_name";
inline constexpr char kPayPalProductListField[] = "PAYPALXXX_product_list";

// True for "PAYPAL_TRANSACTION", ASCII case ignored.
bool IsPayPalForm(std::string_view form_name);

// Sets the full name ("payer_business_name", else "first_name last_name") and the contact name
// ("first_name last_name"); replaces the item fields ("item_name1".. or the unnumbered "item_name"..) by the
// product list, in which TAB, CR and LF of a value become blanks; merges the products into the catalogue.
void AddPayPalDerivedFields(std::string& record_text);
std::string WithPayPalDerivedFields(std::string record_text);

// The record with the item fields set again, numbered from 1, from its product list (the stored record is not
// changed).
std::string RestorePayPalItemFields(std::string record_text);

}  // namespace mail
