#include "reports/record_field_value.h"

#include "foundation/html_field_data.h"
#include "foundation/text_helpers.h"

namespace reports {

std::string RecordFieldValue(std::string_view record_text, std::string_view field_name) {
    if (field_name.empty()) return {};
    // The rules read a record's value as every record reader does.
    std::string value;
    foundation::CHtmlFieldData(std::string(record_text)).GetFieldValue(field_name, value);
    return std::string(foundation::TrimBlanks(value));
}

}  // namespace reports
