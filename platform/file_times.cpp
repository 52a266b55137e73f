/*
 * Reads and sets file times at whole-second resolution, going through the platform path mapping.
 */
#include "platform/file_times.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/path_names.h"

namespace platform {

FileStatus ReadFileModifiedTime(std::string_view path, std::int64_t& seconds) {
    struct stat info {};
    if (::stat(ToPlatformPath(path).c_str(), &info) != 0) return FileStatus::Failure(errno, "read the time of", path);
    // Nanoseconds are dropped: a time of 5.9 s reads as 5.
    seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    return {};
}

FileStatus WriteFileTimes(std::string_view path, std::int64_t seconds) {
    // The array is zeroed first so tv_nsec is 0. Flags 0 follows a symbolic link, so the times of
    // its target change.
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_sec = static_cast<time_t>(seconds);
    if (::utimensat(AT_FDCWD, ToPlatformPath(path).c_str(), times, 0) != 0) {
        return FileStatus::Failure(errno, "set the time of", path);
    }
    return {};
}

}  // namespace platform
