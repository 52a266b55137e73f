/*
 * Reads and writes whole files, each under a lock that covers the entire file, using the platform
 * file handle and lock calls. A read opens the file read-only, takes a shared lock, reads to the
 * end and unlocks. Each failure maps to a WholeFile status, and the FileStatus that failed is kept
 * with it. A write opens without truncating and takes an exclusive lock. Only once it holds the
 * lock does it set the mode, empty the file and write the new bytes.
 */
#include "foundation/whole_file.h"

#include <cerrno>
#include <fcntl.h>

#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace foundation {

using platform::FileHandle;
using platform::FileStatus;
using platform::LockKind;

WholeFile ReadWholeFile(std::string_view path) {
    WholeFile result;
    FileStatus status;
    FileHandle file = FileHandle::Open(path, O_RDONLY, status);
    if (!status) {
        // Only ENOENT counts as Missing; any other open error, such as a permission error, is
        // Unreadable.
        result.status = status.error_number == ENOENT ? WholeFileStatus::Missing : WholeFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    if (platform::LockWholeFile(&file, LockKind::Shared, &status) != 0) {
        // IsLockBusy separates a lock that another program held (Busy) from every other lock
        // failure (Unreadable).
        result.status = platform::IsLockBusy(status) ? WholeFileStatus::Busy : WholeFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    status = file.ReadToEnd(result.bytes);
    // The unlock comes before the read status is checked, so a failed read still releases the
    // lock.
    platform::UnlockWholeFile(&file);
    if (!status) {
        // Whatever part was read before a failure is dropped, so callers never see a fragment of
        // the file.
        result.bytes.clear();
        result.status = WholeFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    result.status = WholeFileStatus::Read;
    return result;
}

std::string ReadWholeFileToString(std::string_view path) {
    WholeFile file = ReadWholeFile(path);
    if (!file) return {};
    // Content "ab\0cd" gives "ab". A missing or unreadable file gives an empty string, the same as
    // an empty file.
    std::size_t nul = file.bytes.find('\0');
    if (nul != std::string::npos) file.bytes.resize(nul);
    return std::move(file.bytes);
}

bool WriteBufferToFile(std::string_view path, std::string_view bytes, std::optional<mode_t> mode,
                       FileStatus* failure) {
    FileStatus status;
    // No O_TRUNC: the content may only go once the lock is ours.
    FileHandle file = FileHandle::Open(path, O_WRONLY | O_CREAT, status, mode.value_or(platform::kDefaultFileMode));
    // If the open fails, the lock is not tried and the open error is reported. If the lock fails,
    // the file is never truncated.
    if (status && platform::LockWholeFile(&file, LockKind::Exclusive, &status) == 0) {
        // Each step runs only while every earlier one succeeded. A write that fails after
        // TruncateToEmpty leaves the file without its old content.
        if (mode) status = file.SetMode(*mode);
        if (status) status = file.TruncateToEmpty();
        if (status) status = file.WriteAll(bytes);
        platform::UnlockWholeFile(&file);
    }
    // failure receives the status of the first step that failed, or the final success status.
    if (failure) *failure = status;
    return status.ok();
}

bool WriteStringToFile(std::string_view text, std::string_view path, std::optional<mode_t> mode,
                       FileStatus* failure) {
    // The text comes first here, while WriteBufferToFile takes the path first.
    return WriteBufferToFile(path, text, mode, failure);
}

}  // namespace foundation
