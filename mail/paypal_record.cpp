/*
 * Moves between a PayPal notice's per-item fields and the single product-list field of a stored
 * record. AddPayPalDerivedFields adds the two name fields and moves the items into the list
 * through TakeItem. It then merges that list into the product catalogue. RestorePayPalItemFields
 * sets the item fields again from the list for display, always under numbered names.
 */
#include "mail/paypal_record.h"

#include <array>

#include "foundation/html_field_data.h"
#include "foundation/paypal_form_config.h"
#include "mail/paypal_products.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

// The seven item fields of item n; n 0 gives the unnumbered names of a single-item notice.
std::array<std::string, kPayPalItemFieldCount> ItemFieldNames(int n) {
    // For n 2 this gives "item_name2", "option_name1_2" and "quantity2"; only the option fields
    // put an underscore before the number.
    if (n == 0) {
        return {"item_name",     "item_number",       "option_name1", "option_selection1",
                "option_name2", "option_selection2", "quantity"};
    }
    const std::string i = std::to_string(n);
    return {"item_name" + i,          "item_number" + i,    "option_name1_" + i, "option_selection1_" + i,
            "option_name2_" + i,      "option_selection2_" + i, "quantity" + i};
}

// A TAB would end the list's field early; line ends cannot stand in it either.
std::string ListValue(std::string value) {
    for (char& c : value) {
        // Example: "Red<TAB>Large" is stored as "Red Large", so each item keeps exactly seven
        // fields.
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return value;
}

std::string FieldValue(const foundation::CHtmlFieldData& record, std::string_view name) {
    std::string value;
    record.GetFieldValue(name, value);
    return value;
}

void TakeItem(foundation::CHtmlFieldData& record, int n, std::string& product_list) {
    for (const std::string& name : ItemFieldNames(n)) {
        // A field the record lacks is still written as an empty value, so the seven positions stay
        // aligned.
        product_list += ListValue(FieldValue(record, name));
        product_list += '\t';
        record.RemoveField(name);
    }
}

bool HasField(const foundation::CHtmlFieldData& record, std::string_view name) {
    return RecordHasField(record.TextView(), name);
}

}  // namespace

bool IsPayPalForm(std::string_view form_name) {
    return platform::EqualsNoCase(form_name, foundation::kPayPalFormName);
}

void AddPayPalDerivedFields(std::string& record_text) {
    foundation::CHtmlFieldData record(std::move(record_text));
    // When both names are empty, the contact name is a single blank. The full name falls back to
    // it only when there is no business name.
    const std::string person = FieldValue(record, "first_name") + " " + FieldValue(record, "last_name");
    const std::string business = FieldValue(record, "payer_business_name");
    record.SetFieldValue(kPayPalFullNameField, business.empty() ? person : business);
    record.SetFieldValue(kPayPalContactNameField, person);
    std::string product_list;
    if (HasField(record, "item_name1")) {
        // Numbered items stop at the first gap. The unnumbered fields are taken only when no
        // "item_name1" exists.
        for (int n = 1; HasField(record, "item_name" + std::to_string(n)); ++n) TakeItem(record, n, product_list);
    } else if (HasField(record, "item_name")) {
        TakeItem(record, 0, product_list);
    }
    record_text = record.SetFieldValue(kPayPalProductListField, product_list);
    // A temporary manager does the merge and its result is not checked, so the record keeps its
    // new fields even when the catalogue cannot be opened.
    CPayPalManager().MergeProducts(product_list);
}

std::string WithPayPalDerivedFields(std::string record_text) {
    AddPayPalDerivedFields(record_text);
    return record_text;
}

std::string RestorePayPalItemFields(std::string record_text) {
    foundation::CHtmlFieldData record(std::move(record_text));
    const std::string product_list = FieldValue(record, kPayPalProductListField);
    int n = 0;
    for (const PayPalItem& item : SplitPayPalProductList(product_list)) {
        // A record that came with unnumbered fields comes back as "item_name1" and so on. The
        // product-list field itself stays in the record.
        const auto names = ItemFieldNames(++n);
        const std::array<const std::string*, kPayPalItemFieldCount> values = {
            &item.name, &item.number, &item.option_name1, &item.option_selection1,
            &item.option_name2, &item.option_selection2, &item.quantity};
        for (int k = 0; k < kPayPalItemFieldCount; ++k) record.SetFieldValue(names[k], *values[k]);
    }
    return std::string(record.TextView());
}

}  // namespace mail
