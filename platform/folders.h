// Folders: making them, and listing their entries in the order the system's lists were written for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace platform {

struct FolderEntry {
    std::string name;
    bool is_folder = false;  // a link counts as what it points to
    bool operator==(const FolderEntry&) const = default;
};

// The entries of `folder` (backslashes become "/"; empty means the current one) whose names match the
// wildcard `pattern`, never "." or "..", sorted by name ignoring ASCII case with byte order breaking ties.
// A folder that cannot be read leaves `entries` empty and gives the failure.
FileStatus ListFolder(std::string_view folder, std::string_view pattern, std::vector<FolderEntry>& entries);

// Makes one folder (mode 0777 less the umask); an existing folder is fine, an existing plain file is not.
FileStatus MakeFolder(std::string_view path);

}  // namespace platform
