// Small HTML scanners over whole pages: attribute values, comments and the inputs a stored form must not offer.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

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
