/*
 * Converts between UTF-8 std::string bytes and wxString in both directions.
 */
#include "widgets/wx_text.h"

namespace widgets {

wxString ToWx(std::string_view text) {
    wxString result = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for invalid UTF-8; each byte is then read as the Latin-1
    // character of the same value.
    if (result.empty() && !text.empty()) {
        result = wxString(text.data(), wxConvISO8859_1, text.size());
    }
    return result;
}

std::string FromWx(const wxString& text) {
    auto utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

}  // namespace widgets
