// Field lines of a record text.
#include "foundation/field_line.h"

#include "platform/ascii_case.h"

namespace foundation {

std::size_t FindFieldLineStart(std::string_view text, std::string_view field_name) {
    if (field_name.empty()) return std::string_view::npos;
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::size_t line = 0;
    // Each pass checks the line that starts at line, then jumps past the next LF. A text without a
    // final LF still has its last line checked.
    while (line < text.size()) {
        const std::string_view rest = text.substr(line);
        // The size test requires at least one character after the name, so the colon check stays
        // in range; a bare name at the very end of the text does not match.
        if (rest.size() > field_name.size() && rest[field_name.size()] == ':' &&
            platform::EqualsNoCase(rest.substr(0, field_name.size()), field_name)) {
            return line;
        }
        const std::size_t lf = text.find('\n', line);
        if (lf == std::string_view::npos) break;
        line = lf + 1;
    }
    return std::string_view::npos;
}

}  // namespace foundation
