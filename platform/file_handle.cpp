/*
 * Owns one POSIX descriptor and the path the caller gave. Every operation returns a FileStatus
 * built from errno and that path, and a closed handle reports EBADF. Reads and writes start at the
 * descriptor's current position, so the seek and truncate calls decide where the next one begins.
 */
#include "platform/file_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/path_names.h"

namespace platform {

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

FileHandle FileHandle::Open(std::string_view path, int flags, FileStatus& status, mode_t mode) {
    FileHandle handle;
    std::string mapped = ToPlatformPath(path);
    int fd;
    do {
        // Retries open when a signal interrupts it; any other error ends the attempt, with errno
        // saved in status.
        fd = ::open(mapped.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        status = FileStatus::Failure(errno, "open", path);
        return handle;
    }
    handle.fd_ = fd;
    handle.path_ = path;
    status = {};
    return handle;
}

FileStatus FileHandle::Failure(std::string_view operation) const {
    // Must run straight after the failing call, before anything else can overwrite errno.
    return FileStatus::Failure(IsOpen() ? errno : EBADF, operation, path_);
}

FileStatus FileHandle::Read(void* buffer, std::size_t count, std::size_t& read) {
    read = 0;
    if (!IsOpen()) return Failure("read");
    ssize_t got;
    do {
        got = ::read(fd_, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return Failure("read");
    read = static_cast<std::size_t>(got);
    return {};
}

FileStatus FileHandle::ReadToEnd(std::string& bytes) {
    // Read until the end actually comes: the length seen at open may be out of date.
    char block[65536];
    for (;;) {
        std::size_t got = 0;
        FileStatus status = Read(block, sizeof block, got);
        if (!status) return status;
        // A read of zero bytes marks the end of the file; if a read fails, the blocks already
        // appended stay in bytes.
        if (got == 0) return {};
        bytes.append(block, got);
    }
}

FileStatus FileHandle::WriteAll(std::string_view bytes) {
    if (!IsOpen()) return Failure("write");
    while (!bytes.empty()) {
        ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return Failure("write");
        }
        // A short write drops what went and loops: with 10 bytes and 4 written, 6 remain for the
        // next write.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

FileStatus FileHandle::SeekToStart() {
    if (!IsOpen() || ::lseek(fd_, 0, SEEK_SET) < 0) return Failure("seek in");
    return {};
}

FileStatus FileHandle::SeekToEnd() {
    if (!IsOpen() || ::lseek(fd_, 0, SEEK_END) < 0) return Failure("seek in");
    return {};
}

FileStatus FileHandle::TruncateToEmpty() {
    if (!IsOpen() || ::ftruncate(fd_, 0) != 0) return Failure("truncate");
    // ftruncate leaves the offset where it was, so seeking back makes the next write start at byte
    // 0 instead of after a hole.
    return SeekToStart();
}

FileStatus FileHandle::ReplaceContent(std::string_view bytes) {
    // Writing 3 bytes over a 10-byte file leaves it 10 bytes long until the truncate cuts it to 3.
    // A failed write returns before the cut.
    if (FileStatus status = SeekToStart(); !status) return status;
    if (FileStatus status = WriteAll(bytes); !status) return status;
    if (::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) return Failure("truncate");
    return FileStatus{};
}

FileStatus FileHandle::Size(std::int64_t& size) {
    struct stat info {};
    if (!IsOpen() || ::fstat(fd_, &info) != 0) return Failure("read the size of");
    size = info.st_size;
    return {};
}

FileStatus FileHandle::SetMode(mode_t mode) {
    if (!IsOpen() || ::fchmod(fd_, mode) != 0) return Failure("set the mode of");
    return {};
}

void FileHandle::Close() {
    if (fd_ >= 0) {
        // A close interrupted by a signal has still released the descriptor on Linux: never retry it.
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
