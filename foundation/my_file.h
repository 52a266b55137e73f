// A file opened for this object alone, waiting up to 30 seconds for another holder to let go,
// and read or written whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace foundation {

class CMyFile {
public:
    // Both open read-write and hold the whole file exclusively while open; neither truncates.
    enum class OpenMode { Existing, CreateWhenMissing };

    static constexpr std::chrono::milliseconds kRetryPause{200};
    static constexpr int kRetrySeconds = 30;

    CMyFile() = default;
    ~CMyFile() = default;  // the handle closes an open file, and the lock goes with it
    CMyFile(const CMyFile&) = delete;
    CMyFile& operator=(const CMyFile&) = delete;

    // Open plus a non-blocking exclusive lock. A busy lock counts as a failed open and is tried again every
    // 200 ms until the clock is past start + 30 s. Any other failure (a missing file in Existing mode, no
    // right to it) ends at once.
    bool OpenWithRetry(std::string_view path, OpenMode mode);
    // Up to `count` bytes at the current position; the number read, 0 on failure.
    std::size_t ReadBuffer(void* buffer, std::size_t count);
    bool WriteBuffer(std::string_view bytes);
    // Everything from the current position (the start, right after opening) to the end.
    bool ReadAllText(std::string& text);
    // Replaces the open file's content by `bytes`, cutting it after the write.
    bool ReplaceContent(std::string_view bytes);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // The whole file; empty when it cannot be opened or read, or is empty. A missing file is not created.
    std::optional<std::string> ReadWholeFile(std::string_view path);
    // The same into `text`; false and an empty text on failure.
    bool ReadWholeFileText(std::string_view path, std::string& text);
    // Replaces the file's content by `text` (creating the file), cutting it once it is ours.
    bool WriteTextFile(std::string_view text, std::string_view path);

    // The system's message for the last failure ("Cannot lock x: Resource temporarily unavailable"),
    // and its error number; 0 after an operation that succeeded.
    const std::string& ErrorText() const { return error_text_; }
    int ErrorCause() const { return error_cause_; }

private:
    bool Note(const platform::FileStatus& status);

    platform::FileHandle file_;
    std::string error_text_;
    int error_cause_ = 0;
};

}  // namespace foundation
