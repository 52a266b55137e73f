// "Options.txt": the few settings all three programs share, read afresh under the whole-file lock for every
// get and set, so that a change made by one program is seen by the others at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace foundation {

struct OptionListEntry {
    std::string name;
    std::string value;
};

// Results of CProgramOptions::GetOption: an index (>= 0) when found, else one of these.
inline constexpr int kOptionMissing = -1;
inline constexpr int kOptionUnreadable = -2;  // the file is busy past every attempt, or cannot be opened or read

class CProgramOptions {
public:
    CProgramOptions() = default;
    virtual ~CProgramOptions() = default;
    CProgramOptions(const CProgramOptions&) = delete;
    CProgramOptions& operator=(const CProgramOptions&) = delete;

    // For an update: opens the file (creating it, never truncating), takes its exclusive lock and reads the
    // entries. The file stays open and locked until the rewrite or Close.
    bool Load();
    // The exclusive lock on the open file; true when no file is open.
    bool LockFile();
    // Releases the lock and closes the file.
    void Close();

    // Index of the first entry whose name equals `name` ignoring ASCII case; -1 when none.
    int FindOption(std::string_view name) const;

    // Reads the file under a shared lock and gives the option's value: its index (>= 0), kOptionMissing
    // (value empty; a missing file reads as every option missing and is not created), or kOptionUnreadable.
    int GetOption(std::string_view name, std::string& value);
    // Replaces the option's value (keeping the stored spelling of its name) or appends it, and rewrites the
    // file before releasing the lock. False when nothing was written.
    bool SetOption(std::string_view value, std::string_view name);

    // The decimal value of "ISSQL" (0 when missing or empty); none when the file could not be read.
    std::optional<int> GetIsSql();
    bool SetIsSql();

    const std::string& FileName() const { return file_name_; }
    const std::vector<OptionListEntry>& Entries() const { return entries_; }

protected:
    void ParseEntries(std::string_view text);

    std::string file_name_ = "Options.txt";
    std::vector<OptionListEntry> entries_;
    bool locked_ = false;
    platform::FileHandle file_;
};

// Adds the option naming where the program was last started from.
class CProgramDirectoryManager : public CProgramOptions {
public:
    // Sets "ProgramLocation" to the current folder with a trailing "/". False when nothing was written.
    bool SetProgramLocation();

protected:
    std::string location_option_ = "ProgramLocation";
};

// The desktop program's options object; nothing of its own.
class CHtmlMdiAppProgramOptions : public CProgramDirectoryManager {};

}  // namespace foundation
