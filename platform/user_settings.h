// The per-user settings folder, outside the program folder: $XDG_CONFIG_HOME/ledgerwell/
// (default ~/.config/ledgerwell/). It holds the file key, the certificate folder and Quillet's profile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The folder, whether or not it exists yet. A relative or empty XDG_CONFIG_HOME is ignored, as XDG asks.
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
