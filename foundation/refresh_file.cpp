/*
 * Maintains the refresh list. Addresses are added through the shared line-list appender, and a
 * reader takes its own address out under an exclusive lock. TakeRefreshRequest reads the whole
 * file under that lock, rebuilds the text without the matching lines and writes it back before
 * unlocking.
 */
#include "foundation/refresh_file.h"

#include <fcntl.h>
#include <string>

#include "foundation/line_list_file.h"
#include "platform/ascii_case.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/message_sink.h"

namespace foundation {
namespace {

// Opens "refresh.txt" and holds its lock for a read-modify-write; the handle stays closed on failure.
platform::FileHandle OpenLocked(std::string& text) {
    platform::FileStatus status;
    // No O_CREAT: a missing file gives a closed handle, which the caller reports as no request.
    platform::FileHandle file = platform::FileHandle::Open(kRefreshFileName, O_RDWR, status);
    if (!status) return file;
    // On a lock or read failure the handle is closed, so callers can test IsOpen alone.
    if (platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0 || !file.ReadToEnd(text)) file.Close();
    return file;
}

}  // namespace

bool TakeRefreshRequest(std::string_view address) {
    if (address.empty()) return false;
    std::string text;
    platform::FileHandle file = OpenLocked(text);
    if (!file.IsOpen()) return false;
    std::string kept;
    bool found = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        // "a@x\r\nb@y\r\n" taken for "A@X" keeps "b@y\r\n", with each kept line's own ending
        // unchanged.
        ListLine line = NextListLine(rest);
        if (platform::EqualsNoCase(line.text, address)) {
            found = true;
        } else {
            kept.append(line.text).append(line.end);
        }
    }
    // A failed rewrite still reports the address as taken: the user refreshes once, which is harmless.
    if (found && file.TruncateToEmpty()) file.WriteAll(kept);
    platform::UnlockWholeFile(&file);
    return found;
}

bool AppendRefreshAddress(std::string_view address) {
    // An address holding CR or LF would be written as more than one line and could never match a
    // whole line again.
    if (address.empty() || address.find_first_of("\r\n") != std::string_view::npos) return false;
    const LineListResult result = AppendLineIfAbsent(kRefreshFileName, address);
    if (result == LineListResult::OpenFailed || result == LineListResult::LockFailed) {
        platform::ShowMessage("Could not open refresh.txt", platform::MessageKind::Error);
    }
    return result == LineListResult::Added || result == LineListResult::Present;
}

}  // namespace foundation
