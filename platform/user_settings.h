// The per-user settings folder: $XDG_CONFIG_HOME/ledgerwell, or ~/.config/ledgerwell without it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Where the file key, the certificate folder and Quillet's profile live. Never created by looking it up.
std::filesystem::path UserSettingsFolder();

// One small settings file of that folder, read with its permission bits.
struct UserSettingFile {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    std::filesystem::path path;
    std::string bytes;
    mode_t mode = 0;      // permission bits of the file that was read
    std::string error;    // the system's reason when Failed
};

// Reads the file `name` of the settings folder; a file above `limit` bytes fails.
UserSettingFile ReadUserSettingFile(std::string_view name, std::size_t limit);

}  // namespace platform
