#include "services/fetchley/temp_purge.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/folders.h"

namespace fetchley {

void PurgeTempFolder() {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder("temp", "*", entries)) return;
    const std::int64_t now = platform::NowSeconds();
    for (const auto& entry : entries) {
        const std::string path = "temp/" + entry.name;
        struct stat info {};
        // lstat: a link is an entry of its own here; what it points to is none of this folder's business.
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        if (static_cast<std::int64_t>(info.st_mtim.tv_sec) + kTempFileLifetimeSeconds < now) ::unlink(path.c_str());
    }
}

}  // namespace fetchley
