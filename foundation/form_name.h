// Form names become file and folder names: the one check every place that takes a new name calls, and the
// stored paths built from a name.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Not empty, not beginning with a point, and free of \ / : * ? " < > | and control characters (TAB, CR and LF
// included). No file name ever allowed these, so every existing form passes.
bool IsValidFormName(std::string_view name);

// The stored formats keep their backslash; the file layer turns it into "/".
std::string FormConfigPath(std::string_view form_name);    // "Config\<form>.txt"
std::string FormPagePath(std::string_view form_name);      // "srchtm\<form>.htm"
std::string FormRecordFolder(std::string_view form_name);  // "data\<form>"

}  // namespace foundation
