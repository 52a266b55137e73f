/*
 * Finds form access rules by form name, or by the field name that opens a line of a record text,
 * and reads a field's value from that text. Both lookups scan the forms in order and return the
 * first hit. A text is read only up to its first NUL.
 */
#include "reports/form_access_rules.h"

#include <algorithm>

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace reports {
namespace {

// Where the field's value begins: just past "<name>:" at the start of a line; npos when no line opens so.
std::size_t FindFieldValue(std::string_view text, std::string_view field_name) {
    // An empty field name would match any line that starts with a colon, so it finds nothing
    // instead.
    if (field_name.empty()) return std::string_view::npos;
    text = text.substr(0, text.find('\0'));
    for (std::size_t line = 0; line < text.size();) {
        const std::string_view rest = text.substr(line);
        // The size test keeps the colon index in range. In "Name: Bo\nDept:Sales", the field
        // "dept" is found on the line starting at 9, and its value starts at 14.
        if (rest.size() > field_name.size() && rest[field_name.size()] == ':' &&
            platform::EqualsNoCase(rest.substr(0, field_name.size()), field_name)) {
            return line + field_name.size() + 1;
        }
        const std::size_t end = text.find('\n', line);
        if (end == std::string_view::npos) break;
        line = end + 1;
    }
    return std::string_view::npos;
}

}  // namespace

const FormAccessRules* FormAccessCatalogue::FindByName(std::string_view form_name) const {
    for (const auto& form : forms) {
        if (platform::EqualsNoCase(form.form_name, form_name)) return &form;
    }
    return nullptr;
}

const FormAccessRules* FormAccessCatalogue::FindByRecordText(std::string_view record_text) const {
    for (const auto& form : forms) {
        if (FindFieldValue(record_text, form.name_field) != std::string_view::npos) return &form;
    }
    return nullptr;
}

std::string RecordFieldValue(std::string_view record_text, std::string_view field_name) {
    const std::size_t start = FindFieldValue(record_text, field_name);
    if (start == std::string_view::npos) return {};
    std::string_view value = record_text.substr(start);
    // The value ends at the first CR, LF or NUL, or runs to the end of the text.
    value = value.substr(0, std::min(value.find_first_of("\r\n"), value.find('\0')));
    return std::string(foundation::TrimBlanks(value));
}

}  // namespace reports
