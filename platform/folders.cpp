/*
 * Lists a folder through opendir and readdir, filters the names by wildcard and sorts them, so the
 * order does not depend on what the file system returns. Also makes single folders, counting one
 * that already exists as success.
 */
#include "platform/folders.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "platform/wildcard.h"

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsFolderEntry(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // Only a link or an unknown type needs a stat. The stat follows links, so a broken link or a
    // link to a file is not a folder.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FileStatus ListFolder(std::string_view folder, std::string_view pattern, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string path = folder.empty() ? std::string(".") : ToPlatformPath(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) return FileStatus::Failure(errno, "list", folder);
    for (;;) {
        // readdir returns null both at the end and on an error; errno is cleared first to tell the
        // two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                entries.clear();
                return FileStatus::Failure(errno, "list", folder);
            }
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchesWildcard(pattern, name)) continue;
        entries.push_back({std::string(name), IsFolderEntry(dir.get(), *entry)});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        int folded = CompareNoCase(a.name, b.name);
        // Names equal under case folding fall back to byte order: "b", "A", "a" sort as "A", "a",
        // "b".
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return {};
}

FileStatus MakeFolder(std::string_view path) {
    std::string mapped = ToPlatformPath(path);
    if (::mkdir(mapped.c_str(), 0777) == 0) return {};
    int error = errno;
    if (error == EEXIST) {
        struct stat info {};
        if (::stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
        // An existing non-folder of that name is reported as ENOTDIR.
        error = ENOTDIR;
    }
    return FileStatus::Failure(error, "make the folder", path);
}

}  // namespace platform
