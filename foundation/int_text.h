// Whole numbers read from settings text the way the stored files were written to be read.
#pragma once

#include <string_view>

namespace foundation {

// Leading blanks and a sign, then digits up to the first other character; 0 when there are none.
// Values beyond the range of int are clamped to it.
int ParseDecimalInt(std::string_view text);

}  // namespace foundation
