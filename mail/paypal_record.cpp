#include "mail/paypal_record.h"

#include <array>

#include "foundation/paypal_form_config.h"
#include "mail/paypal_products.h"
#include "mail/record_field_access.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

// The seven item fields of item n; n 0 gives the unnumbered names of a single-item notice.
std::array<std::string, kPayPalItemFieldCount> ItemFieldNames(int n) {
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
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return value;
}

void TakeItem(std::string& record_text, int n, std::string& product_list) {
    for (const std::string& name : ItemFieldNames(n)) {
        product_list += ListValue(RecordFieldValue(record_text, name));
        product_list += '\t';
        RemoveRecordField(record_text, name);
    }
}

}  // namespace

bool IsPayPalForm(std::string_view form_name) {
    return platform::EqualsNoCase(form_name, foundation::kPayPalFormName);
}

void AddPayPalDerivedFields(std::string& record_text) {
    const std::string first = RecordFieldValue(record_text, "first_name");
    const std::string last = RecordFieldValue(record_text, "last_name");
    const std::string business = RecordFieldValue(record_text, "payer_business_name");
    const std::string person = first + " " + last;
    SetRecordField(record_text, kPayPalFullNameField, business.empty() ? person : business);
    SetRecordField(record_text, kPayPalContactNameField, person);
    std::string product_list;
    if (RecordHasField(record_text, "item_name1")) {
        for (int n = 1; RecordHasField(record_text, "item_name" + std::to_string(n)); ++n) {
            TakeItem(record_text, n, product_list);
        }
    } else if (RecordHasField(record_text, "item_name")) {
        TakeItem(record_text, 0, product_list);
    }
    SetRecordField(record_text, kPayPalProductListField, product_list);
    CPayPalManager().MergeProducts(product_list);
}

std::string WithPayPalDerivedFields(std::string record_text) {
    AddPayPalDerivedFields(record_text);
    return record_text;
}

std::string RestorePayPalItemFields(std::string record_text) {
    const std::string product_list = RecordFieldValue(record_text, kPayPalProductListField);
    int n = 0;
    for (const PayPalItem& item : SplitPayPalProductList(product_list)) {
        const auto names = ItemFieldNames(++n);
        const std::array<const std::string*, kPayPalItemFieldCount> values = {
            &item.name, &item.number, &item.option_name1, &item.option_selection1,
            &item.option_name2, &item.option_selection2, &item.quantity};
        for (int k = 0; k < kPayPalItemFieldCount; ++k) SetRecordField(record_text, names[k], *values[k]);
    }
    return record_text;
}

}  // namespace mail
