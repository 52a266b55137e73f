/*
 * Wraps the platform's time calls: a failed read yields 0, and a write is refused for 0 or for a
 * time the local calendar cannot convert or places before 1970.
 */
#include "foundation/file_times.h"

#include <ctime>

#include "platform/file_times.h"

namespace foundation {

std::int64_t GetFileModifiedTime(std::string_view path) {
    std::int64_t seconds = 0;
    if (!platform::ReadFileModifiedTime(path, seconds)) return 0;
    return seconds;
}

bool SetFileModifiedTime(std::int64_t time, std::string_view path) {
    if (time == 0) return false;
    std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    // tm_year counts from 1900, so a value below 70 is a year before 1970.
    if (!localtime_r(&value, &local) || local.tm_year < 70) return false;
    return platform::WriteFileTimes(path, time).ok();
}

}  // namespace foundation
