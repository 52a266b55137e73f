// Where a field's line stands in a record text. A field counts only where its name and colon open a line:
// a label quoted inside a value, or one that merely ends another field's name ("Last_Name:" for "Name"), does
// not count.
#pragma once

#include <cstddef>
#include <string_view>

namespace foundation {

// Position of the first "<name>:" at the start of the text or right after an LF, ASCII case ignored; npos when
// there is none or the name is empty. The text ends at its first NUL.
std::size_t FindFieldLineStart(std::string_view text, std::string_view field_name);

}  // namespace foundation
