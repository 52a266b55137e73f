/*
 * Reads and writes a file of TAB-separated name and value entries, one per line. An update goes
 * Load (open, create, exclusive lock, read), then the rewrite in SetOption, then Close, all on the
 * held handle file_, with locked_ recording the lock. GetOption reads by rereading the whole file
 * by name, without that handle. Both paths fill entries_ through ParseEntries and search it with
 * FindOption, so entries_ holds only the latest read.
 */
#include "foundation/program_options.h"

#include <fcntl.h>
#include <filesystem>

#include "foundation/int_text.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"
#include "platform/file_lock.h"

namespace foundation {

namespace {
constexpr char kIsSqlOption[] = "ISSQL";
}  // namespace

void CProgramOptions::ParseEntries(std::string_view text) {
    entries_.clear();
    TextCursor cursor(text);
    std::string line;
    while (ReadNextLine(cursor, line)) {
        const std::size_t tab = line.find('\t');
        // A line without a TAB becomes a name with an empty value. Only the first TAB splits, so
        // "A\tb\tc" gives name "A" and value "b\tc".
        if (tab == std::string::npos) entries_.push_back({line, ""});
        else entries_.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
}

bool CProgramOptions::Load() {
    // Closing first drops any lock still held from an earlier Load that was not finished.
    Close();
    entries_.clear();
    platform::FileStatus status;
    // Created without truncating: two first creators must not wipe each other's options.
    file_ = platform::FileHandle::Open(file_name_, O_RDWR | O_CREAT, status);
    if (!status) return false;
    // On a failed lock the handle is closed, so no file is left open without its lock.
    if (!LockFile()) {
        Close();
        return false;
    }
    std::string text;
    if (!file_.ReadToEnd(text)) {
        Close();
        return false;
    }
    ParseEntries(text);
    return true;
}

bool CProgramOptions::LockFile() {
    if (!file_.IsOpen()) return true;
    if (platform::LockWholeFile(&file_, platform::LockKind::Exclusive) != 0) return false;
    locked_ = true;
    return true;
}

void CProgramOptions::Close() {
    // Unlocks only when LockFile succeeded, so a failed lock is never released.
    if (locked_) platform::UnlockWholeFile(&file_);
    locked_ = false;
    file_.Close();
}

int CProgramOptions::FindOption(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (platform::EqualsNoCase(entries_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int CProgramOptions::GetOption(std::string_view name, std::string& value) {
    value.clear();
    // Cleared first, so a missing or unreadable file leaves no entries from an earlier read.
    entries_.clear();
    const WholeFile file = ReadWholeFile(file_name_);
    switch (file.status) {
    case WholeFileStatus::Missing:
        return kOptionMissing;
    case WholeFileStatus::Busy:
    case WholeFileStatus::Unreadable:
        return kOptionUnreadable;
    case WholeFileStatus::Read:
        break;
    }
    // The reading scanners end a text at its first NUL, as the file's readers always have.
    ParseEntries(file.bytes);
    const int index = FindOption(name);
    if (index < 0) return kOptionMissing;
    value = entries_[static_cast<std::size_t>(index)].value;
    // The index refers to entries_ as just read.
    return index;
}

bool CProgramOptions::SetOption(std::string_view value, std::string_view name) {
    if (!Load()) return false;
    const int index = FindOption(name);
    // A matched entry keeps its stored name spelling; a new entry takes the name as given.
    if (index >= 0) entries_[static_cast<std::size_t>(index)].value = value;
    else entries_.push_back({std::string(name), std::string(value)});

    std::string text;
    for (const auto& entry : entries_) {
        text += entry.name;
        text += '\t';
        text += entry.value;
        text += "\r\n";
    }
    // The old content is removed only after the new text is built, while the lock is held; a
    // failed truncation skips the write. Close runs either way.
    platform::FileStatus status = file_.TruncateToEmpty();
    if (status) status = file_.WriteAll(text);
    Close();
    return status.ok();
}

std::optional<int> CProgramOptions::GetIsSql() {
    std::string value;
    if (GetOption(kIsSqlOption, value) == kOptionUnreadable) return std::nullopt;
    return ParseDecimalInt(value);
}

bool CProgramOptions::SetIsSql() {
    return SetOption("1", kIsSqlOption);
}

bool CProgramDirectoryManager::SetProgramLocation() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error) return false;
    // For example "/home/x" becomes "/home/x/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return SetOption(folder, location_option_);
}

}  // namespace foundation
