/*
 * CMyFile keeps one platform file handle, opened read-write and locked exclusively, and passes
 * every step's status through Note so the error fields always describe the most recent step.
 * ReadWholeFile and WriteTextFile each open with retry, do one read or one truncate-and-write, and
 * close again whether or not it worked, so the lock is held only for that call. The other methods
 * act on a file that is already open and are meant to follow OpenWithRetry.
 */
#include "foundation/my_file.h"

#include <fcntl.h>

#include "platform/clock.h"
#include "platform/file_lock.h"

namespace foundation {

using platform::FileStatus;

// Both fields are overwritten on success too, so an earlier failure's message does not survive a
// later successful step.
bool CMyFile::Note(const FileStatus& status) {
    error_text_ = status.Message();
    error_cause_ = status.error_number;
    return status.ok();
}

bool CMyFile::OpenWithRetry(std::string_view path, OpenMode mode) {
    // Releases any handle left open by an earlier call, and its lock, before the new open.
    Close();
    int flags = O_RDWR | (mode == OpenMode::CreateWhenMissing ? O_CREAT : 0);
    const std::int64_t start = platform::NowSeconds();
    for (;;) {
        FileStatus status;
        file_ = platform::FileHandle::Open(path, flags, status);
        // The lock is tried only after a successful open; a failed open keeps its own status for
        // Note.
        if (status) status = platform::TryLockWholeFile(file_, platform::LockKind::Exclusive);
        if (Note(status)) return true;
        file_.Close();
        if (!platform::IsLockBusy(status)) return false;
        platform::Sleep(kRetryPause);
        // The deadline is checked after the pause, so once the clock is past start + 30 s no
        // further attempt is made.
        if (platform::NowSeconds() > start + kRetrySeconds) return false;
    }
}

std::size_t CMyFile::ReadBuffer(void* buffer, std::size_t count) {
    std::size_t read = 0;
    if (!Note(file_.Read(buffer, count, read))) return 0;
    return read;
}

bool CMyFile::WriteBuffer(std::string_view bytes) { return Note(file_.WriteAll(bytes)); }

bool CMyFile::ReadAllText(std::string& text) {
    text.clear();
    if (Note(file_.ReadToEnd(text))) return true;
    // Cleared again so a failed read leaves no partial text behind.
    text.clear();
    return false;
}

bool CMyFile::ReplaceContent(std::string_view bytes) { return Note(file_.ReplaceContent(bytes)); }

void CMyFile::Close() { file_.Close(); }

std::optional<std::string> CMyFile::ReadWholeFile(std::string_view path) {
    std::string text;
    bool read = OpenWithRetry(path, OpenMode::Existing) && ReadAllText(text);
    // Runs on every path, so the lock is let go even when the open or the read failed.
    Close();
    // An empty file counts as a failed read, as its callers expect.
    if (!read || text.empty()) return std::nullopt;
    return text;
}

bool CMyFile::ReadWholeFileText(std::string_view path, std::string& text) {
    std::optional<std::string> content = ReadWholeFile(path);
    text = content.value_or(std::string());
    return content.has_value();
}

bool CMyFile::WriteTextFile(std::string_view text, std::string_view path) {
    // The content is cut only after the lock is held; a failed truncate skips the write and is
    // what ErrorText reports.
    bool written = OpenWithRetry(path, OpenMode::CreateWhenMissing) && Note(file_.TruncateToEmpty()) &&
                   WriteBuffer(text);
    Close();
    return written;
}

}  // namespace foundation
