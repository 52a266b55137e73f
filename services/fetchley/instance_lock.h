// One Fetchley per program folder: two would race each other for the form mailbox.
#pragma once

#include <string>

#include "platform/file_handle.h"

namespace fetchley {

inline constexpr char kInstanceLockFile[] = "fetchley.lock";
inline constexpr char kAlreadyRunningMessage[] = "Fetchley is already running in this folder.";

// Holds an exclusive lock on "fetchley.lock" of the program folder for as long as it lives; the file holds
// the process id of the holder.
class InstanceLock {
public:
    // One attempt, no waiting. On failure `message` holds kAlreadyRunningMessage when another process holds
    // the lock, or the reason the file could not be opened or locked.
    bool Acquire(std::string& message);

private:
    platform::FileHandle file_;
};

}  // namespace fetchley
