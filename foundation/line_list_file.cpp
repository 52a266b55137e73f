/*
 * Keeps a text file as a list of lines and adds an entry only when no line already equals it,
 * ignoring ASCII case. NextListLine splits one line and its ending off the front of a view,
 * HoldsLineNoCase walks a whole text with it, and AppendLineIfAbsent opens or creates the file,
 * takes an exclusive whole-file lock, reads everything, checks, appends and unlocks. The check and
 * the write happen under the same lock, so two callers adding the same entry should not both
 * append it.
 */
#include "foundation/line_list_file.h"

#include <fcntl.h>
#include <string>

#include "platform/ascii_case.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace foundation {

// A lone CR, a lone LF and CR LF each end one line. For example, "a\r\nb" gives "a" with "\r\n",
// then "b" with an empty ending, and the rest is emptied.
ListLine NextListLine(std::string_view& rest) {
    std::size_t stop = rest.find_first_of("\r\n");
    if (stop == std::string_view::npos) {
        ListLine line{rest, {}};
        rest = {};
        return line;
    }
    std::size_t end_length = (rest[stop] == '\r' && stop + 1 < rest.size() && rest[stop + 1] == '\n') ? 2 : 1;
    ListLine line{rest.substr(0, stop), rest.substr(stop, end_length)};
    rest.remove_prefix(stop + end_length);
    return line;
}

bool HoldsLineNoCase(std::string_view text, std::string_view entry) {
    // An empty text holds no line, even for an empty entry. A final line end adds no empty last
    // line, since the loop stops once the rest is empty.
    while (!text.empty()) {
        if (platform::EqualsNoCase(NextListLine(text).text, entry)) return true;
    }
    return false;
}

LineListResult AppendLineIfAbsent(std::string_view path, std::string_view entry) {
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(path, O_RDWR | O_CREAT, status);
    if (!status) return LineListResult::OpenFailed;
    if (platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0) return LineListResult::LockFailed;
    std::string text;
    // A failed read is reported as LockFailed, after the lock is released.
    if (!file.ReadToEnd(text)) {
        platform::UnlockWholeFile(&file);
        return LineListResult::LockFailed;
    }
    if (HoldsLineNoCase(text, entry)) {
        platform::UnlockWholeFile(&file);
        return LineListResult::Present;
    }
    std::string addition;
    // When the last line has no ending, CR LF goes first so the entry does not join that line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') addition = "\r\n";
    addition.append(entry).append("\r\n");
    const bool written = file.SeekToEnd() && file.WriteAll(addition);
    platform::UnlockWholeFile(&file);
    return written ? LineListResult::Added : LineListResult::WriteFailed;
}

}  // namespace foundation
