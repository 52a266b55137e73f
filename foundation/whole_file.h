// Shared data files are read and written whole, in one step, under a lock over the whole file, so that
// our programs on this and other computers never see a half-written file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/file_status.h"

namespace foundation {

// For files that hold a password or the users: created with it, and set to it when they exist.
inline constexpr mode_t kPrivateFileMode = 0600;

enum class WholeFileStatus {
    Read,        // `bytes` holds the file
    Missing,     // no such file: callers use their defaults
    Busy,        // another program kept its lock through every attempt; the file may hold data
    Unreadable,  // it exists but could not be opened or read (see `failure`)
};

struct WholeFile {
    WholeFileStatus status = WholeFileStatus::Missing;
    std::string bytes;           // every byte read, NUL bytes included
    platform::FileStatus failure;  // errno and path when status is not Read
    bool ok() const { return status == WholeFileStatus::Read; }
    explicit operator bool() const { return ok(); }
};

// The whole file under a shared lock. The length is bytes.size().
WholeFile ReadWholeFile(std::string_view path);
// The content up to its first NUL; empty when the file is missing or cannot be read.
std::string ReadWholeFileToString(std::string_view path);

// Replaces the file's content with `bytes` under an exclusive lock: open without truncating, lock, cut,
// write, unlock. A file whose lock cannot be had is left as it was and the write fails. With `mode`, a
// new file is created with it and an existing one set to it. True when every byte was written.
bool WriteBufferToFile(std::string_view path, std::string_view bytes, std::optional<mode_t> mode = std::nullopt,
                       platform::FileStatus* failure = nullptr);
bool WriteStringToFile(std::string_view text, std::string_view path, std::optional<mode_t> mode = std::nullopt,
                       platform::FileStatus* failure = nullptr);

}  // namespace foundation
