// The per-user settings folder: $XDG_CONFIG_HOME/ledgerwell, or ~/.config/ledgerwell without it.
#pragma once

#include <filesystem>

namespace platform {

// Where the file key, the certificate folder and Quillet's profile live. Never created by looking it up.
std::filesystem::path UserSettingsFolder();

}  // namespace platform
