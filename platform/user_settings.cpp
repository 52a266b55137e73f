#include "platform/user_settings.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

std::filesystem::path UserSettingsFolder() {
    // An XDG base directory that is empty or relative is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "ledgerwell";
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && env[0]) {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    return home / ".config" / "ledgerwell";
}

}  // namespace platform
