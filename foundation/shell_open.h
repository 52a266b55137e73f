// Opening a file or starting a program in the working folder, as the intake does for the outside loan
// program and the desktop for Crierbox. Always an argument list, never a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A name ending in ".exe" is a program: found without ".exe" beside the running program, else in the
// working folder, and started there with the parameters as its arguments, detached from the terminal.
// Any other name is handed to "xdg-open" as its only argument. True when the start succeeded.
bool ShellOpenInWorkingDirectory(std::string_view file, const std::vector<std::string>& parameters);

}  // namespace foundation
