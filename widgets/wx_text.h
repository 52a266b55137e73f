// Text at the GUI boundary: our strings are UTF-8 bytes; invalid bytes are read as Latin-1 so none are lost.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

namespace widgets {

wxString ToWx(std::string_view text);
std::string FromWx(const wxString& text);

}  // namespace widgets
