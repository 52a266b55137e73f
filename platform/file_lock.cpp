/*
 * Takes and releases whole-file locks with non-blocking F_OFD_SETLK. LockWholeFile turns a busy
 * answer into up to ten attempts paced by the process clock, so under a FakeClock the waits cost
 * no real time.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>

#include "platform/clock.h"

namespace platform {
namespace {

FileStatus SetWholeFileLock(FileHandle& file, short type, std::string_view operation) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;  // OFD locks require 0 here
    int result;
    do {
        result = ::fcntl(file.fd(), F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return FileStatus::Failure(errno, operation, file.path());
    return {};
}

}  // namespace

FileStatus TryLockWholeFile(FileHandle& file, LockKind kind) {
    return SetWholeFileLock(file, kind == LockKind::Shared ? F_RDLCK : F_WRLCK, "lock");
}

bool IsLockBusy(const FileStatus& status) {
    // Checking the operation means an unlock failure never counts as busy; EACCES is treated the
    // same as EAGAIN.
    return status.operation == "lock" && (status.error_number == EAGAIN || status.error_number == EACCES);
}

int LockWholeFile(FileHandle* file, LockKind kind, FileStatus* failure) {
    if (!file) return 0;
    FileStatus status;
    for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
        status = TryLockWholeFile(*file, kind);
        if (status) return 0;
        if (!IsLockBusy(status)) break;  // a bad descriptor or a kernel refusal will not change
        // No pause follows the last attempt, so ten busy answers cost nine pauses, which is 9 s on
        // the system clock.
        if (attempt < kLockAttempts) Sleep(kLockPause);
    }
    if (failure) *failure = status;
    return -1;
}

int UnlockWholeFile(FileHandle* file) {
    if (!file) return 0;
    return SetWholeFileLock(*file, F_UNLCK, "unlock") ? 0 : -1;
}

}  // namespace platform
