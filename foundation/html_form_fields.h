// Listing the fields of a form page: their names and kinds, in page order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Empties both lists and appends every field after the page's "<form", in page order: an input's name and
// type attribute, a text area's name and "textarea", a select's name and "select". A radio button is listed
// only when its name differs from the radio button listed last (ASCII case ignored), so a group is listed once.
// Fields inside HTML comments and fields without a name are no fields. False without "<form".
bool ListFormFields(std::string_view page, std::vector<std::string>& names, std::vector<std::string>& kinds);

// True when the page has a field named "captcha_code" (ASCII case ignored).
bool FormHasCaptchaField(std::string_view page);

// The field names of the first page less, for each field of the second page, the first equal name (ASCII case
// ignored): the fields a new version of a page would lose.
std::vector<std::string> GetFieldsMissingFromSecond(std::string_view first, std::string_view second);

// ListFormFields of a form's page: for "PAYPAL_TRANSACTION" the built-in PayPal page, else the page file the
// catalogue names for the form. False when the form or its page is unknown or the page has no "<form".
bool GetFormFieldNamesAndTypes(std::string_view form_name, std::vector<std::string>& names,
                               std::vector<std::string>& kinds);

// The field text of a form's field chooser: one "name: " line (CR LF ended) per field of GetFormFieldNamesAndTypes,
// in page order; none when the form has no fields to list.
std::optional<std::string> FormFieldTextOf(std::string_view form_name);

}  // namespace foundation
