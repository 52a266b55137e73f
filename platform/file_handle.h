// An open file descriptor owned by one object: opened close-on-exec, closed when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/file_status.h"

namespace platform {

// Mode of files we create when the caller asks for nothing stricter (the umask still applies).
inline constexpr mode_t kDefaultFileMode = 0666;

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens `path` (backslashes become "/") with the open(2) `flags` plus O_CLOEXEC; `mode` applies to a
    // file that O_CREAT creates. On failure the handle stays closed and `status` holds errno and path.
    static FileHandle Open(std::string_view path, int flags, FileStatus& status, mode_t mode = kDefaultFileMode);

    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }  // as the caller gave it

    // Appends everything from the current position to the end of the file to `bytes`.
    FileStatus ReadToEnd(std::string& bytes);
    // Up to `count` bytes at the current position; `read` gets how many came.
    FileStatus Read(void* buffer, std::size_t count, std::size_t& read);
    // Writes every byte at the current position, going on after partial writes.
    FileStatus WriteAll(std::string_view bytes);
    FileStatus SeekToStart();
    FileStatus SeekToEnd();
    // Cuts the file to nothing and moves to its start.
    FileStatus TruncateToEmpty();
    // Replaces the whole content: writes from the start, then cuts the file at the end of what was written, so a
    // failed write never leaves the file empty.
    FileStatus ReplaceContent(std::string_view bytes);
    FileStatus Size(std::int64_t& size);
    FileStatus SetMode(mode_t mode);
    void Close();

private:
    FileStatus Failure(std::string_view operation) const;
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
