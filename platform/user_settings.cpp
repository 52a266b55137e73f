/*
 * Finds the per-user settings folder from the environment or the password database, and reads one
 * size-capped regular file from it. UserSettingsFolder only computes a path. ReadUserSettingFile
 * opens the named file under that folder and checks its type and size. It returns the bytes, the
 * permission bits and a status, with the system's error text on failure.
 */
#include "platform/user_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::filesystem::path UserSettingsFolder() {
    // An XDG base directory that is empty or relative is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "ledgerwell";
    // HOME is used when set and non-empty, else the password entry of the real user id. When
    // neither gives a directory, the result is the relative path .config/ledgerwell.
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && env[0]) {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    return home / ".config" / "ledgerwell";
}

UserSettingFile ReadUserSettingFile(std::string_view name, std::size_t limit) {
    UserSettingFile result;
    result.path = UserSettingsFolder() / std::string(name);
    const int fd = open(result.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A missing file is Missing rather than Failed, but the error text is filled in either
        // way.
        result.status = (error == ENOENT) ? UserSettingFile::Status::Missing : UserSettingFile::Status::Failed;
        result.error = std::strerror(error);
        return result;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        result.status = UserSettingFile::Status::Failed;
        result.error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = UserSettingFile::Status::Failed;
        result.error = "not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > limit) {
        result.status = UserSettingFile::Status::Failed;
        result.error = "file too large";
    } else {
        // Keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
        result.mode = info.st_mode & 07777;
        result.status = UserSettingFile::Status::Read;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.status = UserSettingFile::Status::Failed;
                result.error = std::strerror(errno);
                // A Failed result never carries partial bytes.
                result.bytes.clear();
                break;
            }
            if (got == 0) break;
            result.bytes.append(buffer, static_cast<std::size_t>(got));
            if (result.bytes.size() > limit) {
                result.status = UserSettingFile::Status::Failed;
                result.error = "file too large";
                result.bytes.clear();
                break;
            }
        }
    }
    close(fd);
    return result;
}

}  // namespace platform
