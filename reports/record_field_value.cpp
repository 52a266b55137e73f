#include "reports/record_field_value.h"

#include <algorithm>

#include "foundation/field_line.h"
#include "foundation/text_helpers.h"

namespace reports {

std::string RecordFieldValue(std::string_view record_text, std::string_view field_name) {
    record_text = record_text.substr(0, record_text.find('\0'));
    const std::size_t line = foundation::FindFieldLineStart(record_text, field_name);
    if (line == std::string_view::npos) return {};
    std::string_view value = record_text.substr(line + field_name.size() + 1);
    value = value.substr(0, std::min(value.find_first_of("\r\n"), value.size()));
    return std::string(foundation::TrimBlanks(value));
}

}  // namespace reports
