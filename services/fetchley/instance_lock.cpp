#include "services/fetchley/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_lock.h"

namespace fetchley {

bool InstanceLock::Acquire(std::string& message) {
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(kInstanceLockFile, O_RDWR | O_CREAT, status);
    if (!file.IsOpen()) {
        message = status.Message();
        return false;
    }
    status = platform::TryLockWholeFile(file, platform::LockKind::Exclusive);
    if (!status) {
        message = platform::IsLockBusy(status) ? kAlreadyRunningMessage : status.Message();
        return false;
    }
    // The process id tells whoever looks which process holds the folder; the lock itself is what counts.
    if (file.TruncateToEmpty()) file.WriteAll(std::to_string(::getpid()) + "\n");
    file_ = std::move(file);
    return true;
}

}  // namespace fetchley
