// Small HTML scanners over whole pages: attribute values, comments and the inputs a stored form must not offer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// One attribute of a tag text, as offsets into that text.
struct TagAttribute {
    std::size_t start = 0;        // its name's first byte
    std::size_t name_end = 0;     // one past its name
    std::size_t value_start = 0;  // its value, without quotes (value_start == value_end when it has none)
    std::size_t value_end = 0;
    std::size_t end = 0;     // one past the attribute, closing quote included
    bool has_value = false;  // "=" followed it
    std::string_view name;
    std::string_view value;
};

// The attributes of a tag text such as `<input type="text" checked>` or of bare attributes such as
// `type='submit'`, in order. The element name is no attribute. A name ends at a blank, "=", "/" or ">"; a quoted
// value runs to its matching quote, an unquoted one to the next blank or ">"; the walk stops at a ">" outside
// quotes or at the end of the text.
std::vector<TagAttribute> ScanTagAttributes(std::string_view tag);

// The first attribute called name (ASCII case ignored), with or without a value.
std::optional<TagAttribute> FindTagAttribute(std::string_view tag, std::string_view name);

// The value of the attribute called name (ASCII case ignored) in a tag text such as `<input type="file">` or in
// bare attributes such as `type='submit'`. Only a whole attribute name outside quoted values matches, and only
// when "=" follows it (blanks allowed around the "="). A quoted value runs to its matching quote, an unquoted one
// to the next blank or ">"; either ends early at the end of the text. Empty when there is no such attribute.
std::string GetAttributeValue(std::string_view tag, std::string_view name);

// Removes every span from "<!-" to the next "->", both markers included. A "<!-" without a later "->" ends the
// work and the rest stays as it is.
void RemoveHtmlComments(std::string& text);

// Removes every "<input ...>" tag whose type contains "submit", "reset" or "file" (ASCII case ignored).
// An "<input" without a closing ">" ends the scan.
void RemoveSubmitResetFileInputs(std::string& text);

}  // namespace foundation
