// Working files in the folder "temp" under names that no other program, here or on another computer,
// can be handed at the same time: each name is taken by creating the file.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

inline constexpr int kMaxWorkingFileNames = 100000;

// "temp/src<n>.htm" for the first free n, created holding CR LF; empty when none could be had
// (the folder cannot be made or written, or every name up to kMaxWorkingFileNames is taken).
std::string CreateTempHtmlFile();
// The same as "temp/src<n>.<extension>".
std::string CreateTempFile(std::string_view extension);

}  // namespace foundation
