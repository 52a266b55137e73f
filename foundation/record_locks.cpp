#include "foundation/record_locks.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/record_paths.h"
#include "platform/ascii_case.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/path_names.h"

namespace foundation {
namespace {

// A holder deletes its lock file before it unlocks, so a file we manage to lock may already be gone
// from the folder; we then start again on the file that the path names now.
constexpr int kStaleFileAttempts = 5;

bool PathStillNames(const platform::FileHandle& file, const std::string& path) {
    struct stat opened {}, named {};
    if (::fstat(file.fd(), &opened) != 0) return false;
    if (::stat(platform::ToPlatformPath(path).c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool RecordLockList::IsHeld(std::string_view id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const FileLockEntryType& entry) { return platform::EqualsNoCase(entry.id, id); });
}

bool RecordLockList::LockRecord(std::string_view id) {
    if (IsHeld(id)) return true;
    std::optional<std::string> path = RecordLockPath(id);
    if (!path) return false;
    platform::MakeFolder(kRecordLockFolder);
    for (int attempt = 0; attempt < kStaleFileAttempts; ++attempt) {
        platform::FileStatus status;
        platform::FileHandle file =
            platform::FileHandle::Open(*path, O_WRONLY | O_CREAT | O_APPEND, status);
        if (!status) return false;
        // One attempt: a record open elsewhere is reported at once, never waited for.
        if (!platform::TryLockWholeFile(file, platform::LockKind::Exclusive)) return false;
        if (PathStillNames(file, *path)) {
            entries_.push_back({std::string(id), std::move(file)});
            return true;
        }
    }
    return false;
}

void RecordLockList::UnlockRecord(std::string_view id) {
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const FileLockEntryType& e) { return platform::EqualsNoCase(e.id, id); });
    if (entry == entries_.end()) return;
    // Deleted while still ours: nobody can lock this file and take it for the record's current one.
    if (std::optional<std::string> path = RecordLockPath(entry->id)) {
        ::unlink(platform::ToPlatformPath(*path).c_str());
    }
    platform::UnlockWholeFile(&entry->file);
    entry->file.Close();
    entries_.erase(entry);
}

}  // namespace foundation
