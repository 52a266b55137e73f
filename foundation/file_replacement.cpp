#include "foundation/file_replacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/file_handle.h"
#include "platform/path_names.h"

namespace foundation {

using platform::FileHandle;
using platform::FileStatus;

namespace {

// A name beside `target` that no other writer of this or another process is using.
std::string NewFileName(const std::string& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    return target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
           std::to_string(attempt) + ".new";
}

}  // namespace

bool ReplaceFileWhole(std::string_view path, std::string_view bytes, mode_t mode, FileStatus* failure) {
    const std::string target = platform::ToPlatformPath(path);
    FileStatus status;
    std::string name;
    FileHandle file;
    // A name left by a writer that died may exist: take the next one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        name = NewFileName(target, attempt);
        file = FileHandle::Open(name, O_WRONLY | O_CREAT | O_EXCL, status, mode);
        if (status || status.error_number != EEXIST) break;
    }
    if (status) status = file.SetMode(mode);  // the umask may have taken bits the caller asked for
    if (status) status = file.WriteAll(bytes);
    if (status && ::fsync(file.fd()) != 0) status = FileStatus::Failure(errno, "flush", name);
    if (file.IsOpen()) {
        file.Close();
        if (status && std::rename(name.c_str(), target.c_str()) != 0) {
            status = FileStatus::Failure(errno, "rename", target);
        }
        if (!status) ::unlink(name.c_str());
    }
    if (failure) *failure = status;
    return status.ok();
}

}  // namespace foundation
