// Files that list one entry a line (addresses to refresh, addresses that opted out): entries match whole
// lines with ASCII case ignored, so "ann@x.com" is never found inside "joann@x.com".
#pragma once

#include <string_view>

namespace foundation {

struct ListLine {
    std::string_view text;  // without its end
    std::string_view end;   // CR LF, CR, LF, or nothing on the last line
};

// The next line of `rest`, read up to CR, LF or both; `rest` moves past it.
ListLine NextListLine(std::string_view& rest);

// True when a line of the text equals the entry, ASCII case ignored.
bool HoldsLineNoCase(std::string_view text, std::string_view entry);

enum class LineListResult { Added, Present, OpenFailed, LockFailed, WriteFailed };

// Appends the entry and CR LF unless a line already holds it, creating the file when missing and holding its
// exclusive lock from the read to the write; a last line without an end gets CR LF first. The entry must hold
// no CR or LF (the caller checks).
LineListResult AppendLineIfAbsent(std::string_view path, std::string_view entry);

}  // namespace foundation
