// Field names of a field text.
#include "foundation/html_field_list.h"

#include "foundation/html_form_fields.h"

#include <algorithm>

namespace foundation {

CHtmlFieldList CHtmlFieldList::ForForm(std::string_view form_name) {
    CHtmlFieldList list;
    list.field_text_ = FormFieldTextOf(form_name);
    return list;
}

namespace {

constexpr std::string_view kBlanks = " \t";

// Reads the field name after position and moves position to the end of its line.
bool NextFieldName(std::string_view text, std::size_t& position, std::string& name) {
    name.clear();
    text = text.substr(0, text.find('\0'));
    if (position >= text.size()) return false;
    const std::size_t colon = text.find(':', position);
    if (colon == std::string_view::npos) return false;
    const std::size_t line_end = text.find_last_of("\r\n", colon);
    std::size_t start = line_end == std::string_view::npos ? 0 : line_end + 1;
    start = std::max(start, std::min(position, colon));
    const std::size_t first = text.find_first_not_of(kBlanks, start);
    if (first < colon) name.assign(text.substr(first, colon - first));
    const std::size_t next_end = text.find_first_of("\r\n", colon);
    position = next_end == std::string_view::npos ? text.size() : next_end;
    return true;
}

}  // namespace

bool CHtmlFieldList::GetNextFieldName(std::string& name) {
    if (!field_text_) {
        name.clear();
        return false;
    }
    return NextFieldName(*field_text_, position_, name);
}

void CHtmlFieldList::GetFieldNames(std::vector<std::string>& names) const {
    if (!field_text_) return;
    std::size_t position = 0;
    std::string name;
    while (NextFieldName(*field_text_, position, name)) {
        const std::size_t last = name.find_last_not_of(kBlanks);
        if (last == std::string::npos) continue;
        names.push_back(name.substr(0, last + 1));
    }
}

}  // namespace foundation
