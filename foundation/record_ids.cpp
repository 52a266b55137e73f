/*
 * Hands out new record ids from the counter file and checks whether an id is already taken on
 * disk. TakeNextRecordId holds an exclusive lock on the file through the whole read, search and
 * rewrite. Under that lock it counts up from the stored number past every id that IsRecordIdInUse
 * finds, and then leaves the file holding only the new id. Callers that all go through this lock
 * therefore never start from the same stored value.
 */
#include "foundation/record_ids.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "foundation/record_paths.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace foundation {
namespace {

// symlink_status reports a link as present even when its target is gone. Any other error while
// reading the entry counts as absent.
bool PathExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found &&
           !ignored;
}

// The decimal value of the first line; 0 when it holds no number (or one too large to be ours).
std::uint64_t StoredId(std::string_view bytes) {
    // Leading blanks and TABs are skipped. from_chars stops at the first non-digit, so "17\r\n"
    // gives 17. A leading "-" or a letter gives an error, and a value above 2^64-1 gives
    // out_of_range; both give 0.
    std::size_t begin = bytes.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return 0;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(bytes.data() + begin, bytes.data() + bytes.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

}  // namespace

// An id that is not decimal yields no paths and so counts as free. "" and "1a" are examples.
bool IsRecordIdInUse(std::string_view id) {
    std::optional<std::string> unfiled = UnfiledRecordPath(id);
    std::optional<std::string> attachment = AttachmentFilePath(id);
    if (!unfiled || !attachment) return false;
    if (PathExists(*unfiled) || PathExists(*attachment)) return true;
    std::vector<platform::FolderEntry> forms;
    platform::ListFolder(kRecordRootFolder, "*", forms);
    for (const platform::FolderEntry& form : forms) {
        if (!form.is_folder) continue;
        // Each folder directly under the record root is treated as a form. Names that fail the
        // form-name check give no path and are passed over.
        std::optional<std::string> folder = RecordFolderPath(form.name, id);
        if (folder && PathExists(*folder)) return true;
    }
    return false;
}

bool RecordIdCounter::TakeNextRecordId(std::string& id) {
    // Both outputs are cleared first, so every false return leaves them empty.
    id.clear();
    last_issued_.clear();
    platform::FileStatus status;
    // Created and opened in one step, never cut before the lock: two programs starting at once still
    // count through the same file.
    platform::FileHandle file = platform::FileHandle::Open(kRecordIdFile, O_RDWR | O_CREAT, status);
    if (!status) return false;
    if (platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0) return false;
    std::string bytes;
    status = file.ReadToEnd(bytes);
    std::string next;
    // If the read fails, the search is skipped and the failed status makes the call return false
    // after the unlock.
    if (status) {
        std::uint64_t value = StoredId(bytes);
        // Stored "17" with data/New-Apps/18.txt present: 18 is skipped and 19 is issued if it is
        // free.
        do {
            ++value;
            next = std::to_string(value);
        } while (IsRecordIdInUse(next));
        const std::string line = next + "\r\n";
        status = file.SeekToStart();
        if (status) status = file.WriteAll(line);
        // The truncate drops bytes left from longer old content. Stored "  9\r\nx" becomes
        // "10\r\n" and nothing more.
        if (status && ::ftruncate(file.fd(), static_cast<off_t>(line.size())) != 0) {
            status = platform::FileStatus::Failure(errno, "write", file.path());
        }
    }
    // The file is unlocked on every path once the lock was taken, failures included.
    platform::UnlockWholeFile(&file);
    if (!status) return false;
    id = next;
    last_issued_ = next;
    return true;
}

}  // namespace foundation
