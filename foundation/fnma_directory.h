// The folder of the mortgage export (bank edition), named in "fnma.txt".
#pragma once

#include <string>

namespace foundation {

// Bank edition only: reads "fnma.txt" whole into the export folder; when that is empty or missing, the folder
// becomes the absolute path of "fnma" in the program folder, which is made, and its path written to
// "fnma.txt" (no line end).
void InitFnmaDirectory();

// The export folder set at start-up; empty before.
const std::string& FnmaExportFolder();

}  // namespace foundation
