// Listing the fields of a form page: their names and kinds, in page order.
#pragma once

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

}  // namespace foundation
