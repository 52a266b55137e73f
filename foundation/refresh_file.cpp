#include "foundation/refresh_file.h"

#include <fcntl.h>
#include <string>

#include "platform/ascii_case.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/message_sink.h"

namespace foundation {
namespace {

struct Line {
    std::string_view text;  // without its end
    std::string_view end;   // CR LF, CR, LF, or nothing on the last line
};

// The next line of `rest`, read up to CR, LF or both; `rest` moves past it.
Line NextLine(std::string_view& rest) {
    std::size_t stop = rest.find_first_of("\r\n");
    if (stop == std::string_view::npos) {
        Line line{rest, {}};
        rest = {};
        return line;
    }
    std::size_t end_length = (rest[stop] == '\r' && stop + 1 < rest.size() && rest[stop + 1] == '\n') ? 2 : 1;
    Line line{rest.substr(0, stop), rest.substr(stop, end_length)};
    rest.remove_prefix(stop + end_length);
    return line;
}

bool HoldsLine(std::string_view text, std::string_view address) {
    while (!text.empty()) {
        if (platform::EqualsNoCase(NextLine(text).text, address)) return true;
    }
    return false;
}

// Opens "refresh.txt" and holds its lock for a read-modify-write; the handle stays closed on failure.
platform::FileHandle OpenLocked(int flags, std::string& text) {
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(kRefreshFileName, O_RDWR | flags, status);
    if (!status) return file;
    if (platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0 || !file.ReadToEnd(text)) file.Close();
    return file;
}

}  // namespace

bool TakeRefreshRequest(std::string_view address) {
    if (address.empty()) return false;
    std::string text;
    platform::FileHandle file = OpenLocked(0, text);
    if (!file.IsOpen()) return false;
    std::string kept;
    bool found = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        Line line = NextLine(rest);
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
    if (address.empty() || address.find_first_of("\r\n") != std::string_view::npos) return false;
    std::string text;
    platform::FileHandle file = OpenLocked(O_CREAT, text);
    if (!file.IsOpen()) {
        platform::ShowMessage("Could not open refresh.txt", platform::MessageKind::Error);
        return false;
    }
    if (HoldsLine(text, address)) {
        platform::UnlockWholeFile(&file);
        return true;
    }
    std::string addition;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') addition = "\r\n";
    addition.append(address).append("\r\n");
    bool written = file.SeekToEnd() && file.WriteAll(addition);
    platform::UnlockWholeFile(&file);
    return written;
}

}  // namespace foundation
