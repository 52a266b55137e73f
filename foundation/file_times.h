// Reading and setting a file's modification time, as 64-bit seconds since 1970.
#pragma once

#include <cstdint>
#include <string_view>

namespace foundation {

// 0 when the file does not exist.
std::int64_t GetFileModifiedTime(std::string_view path);
// Sets the access and modification times; does nothing (false) for 0, a time the local calendar
// cannot show, or one before 1970.
bool SetFileModifiedTime(std::int64_t time, std::string_view path);

}  // namespace foundation
