// Whole-file locks over open file descriptions (start 0, length 0: the whole file, however long it grows).
// They conflict with other processes' locks of either kind (OFD or classic POSIX), and also with a
// second open of the same file inside this process: never open a file again while holding its lock.
#pragma once

#include <chrono>

#include "platform/file_handle.h"
#include "platform/file_status.h"

namespace platform {

// Shared for a whole read (its descriptor is read-only); exclusive for a write or read-modify-write.
enum class LockKind { Shared, Exclusive };

inline constexpr int kLockAttempts = 10;
inline constexpr std::chrono::milliseconds kLockPause{1000};

// One non-blocking attempt. A lock held elsewhere fails with EAGAIN (see IsLockBusy).
FileStatus TryLockWholeFile(FileHandle& file, LockKind kind);
// True when the failure says another holder has the lock.
bool IsLockBusy(const FileStatus& status);

// Up to kLockAttempts attempts with kLockPause between them, paused through the process clock.
// 0 when the lock is had, -1 when not (the last failure in `failure` when given); 0 for a null handle.
int LockWholeFile(FileHandle* file, LockKind kind, FileStatus* failure = nullptr);
// Releases the lock; 0, or -1 when the descriptor refused; 0 for a null handle.
int UnlockWholeFile(FileHandle* file);

}  // namespace platform
