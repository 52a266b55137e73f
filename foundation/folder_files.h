// Files in a folder: file titles, counting and finding by wildcard, and the lists the desktop shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace foundation {

// The name after the last "\", "/" or ":", up to its first point ("Config\Loan.Form.txt" gives "Loan").
std::string GetFileTitleOfPath(std::string_view path);

// Entries (files and folders) matching a folder and wildcard such as "Config\*.txt"; 0 when none or
// when the folder cannot be read.
int CountMatchingFiles(std::string_view pattern);

// The sorted entries of `folder` (empty: the current one) matching "*.<extension>"; none when the
// folder cannot be read.
std::optional<std::vector<platform::FolderEntry>> FindFirstFileWithExtension(std::string_view extension,
                                                                            std::string_view folder);

// Adds the title of every file (not folder) of `folder` with the extension; false when nothing matches.
// The desktop copies `titles` into its list box.
bool ListFileTitlesInListBox(std::string_view extension, std::vector<std::string>& titles,
                             std::string_view folder);
// Adds the name of every subfolder whose name holds no point; false when the folder cannot be read.
bool ListSubfoldersInListBox(std::vector<std::string>& names, std::string_view folder);

}  // namespace foundation
