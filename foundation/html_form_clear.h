// Clearing the choices a form page presets, so that only a record's values show once it is filled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The page without the "checked" attribute of every check box and radio button after its "<form"; none
// without "<form". Only the attribute goes: a name or value holding the word stays as it is.
std::optional<std::string> ClearCheckedInputs(std::string_view page);

// The page without the "selected" attribute of every option of every select after its "<form"; none without
// "<form". A select without "</select" ends the work.
std::optional<std::string> ClearSelectedOptions(std::string_view page);

}  // namespace foundation
