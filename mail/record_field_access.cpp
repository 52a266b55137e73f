#include "mail/record_field_access.h"

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace mail {

std::string RecordFieldValue(std::string_view record_text, std::string_view name) {
    foundation::TextCursor cursor(record_text);
    std::string line;
    while (foundation::ReadNextLine(cursor, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || !platform::EqualsNoCase(std::string_view(line).substr(0, colon), name)) {
            continue;
        }
        return std::string(foundation::TrimBlanks(std::string_view(line).substr(colon + 1)));
    }
    return {};
}

}  // namespace mail
