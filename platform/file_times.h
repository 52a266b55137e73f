// A file's modification time as 64-bit seconds since 1970.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_status.h"

namespace platform {

// The modification time of `path` (backslashes become "/"), or the failure (ENOENT when it is missing).
FileStatus ReadFileModifiedTime(std::string_view path, std::int64_t& seconds);
// Sets the access and modification times of `path` to `seconds`.
FileStatus WriteFileTimes(std::string_view path, std::int64_t seconds);

}  // namespace platform
