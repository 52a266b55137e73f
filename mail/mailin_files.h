// The numbered files "mailin%d.txt" of the program folder: one downloaded message each, created by the POP3
// download and walked by the intake. Each is held open under an exclusive lock by the one program using it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace mail {

inline constexpr int kMailinFileLimit = 999;

class MailinFile {
public:
    MailinFile(platform::FileHandle file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Writes every byte at the current position and flushes them to the disk.
    bool WriteAll(std::string_view bytes);
    // The whole file from its start.
    bool ReadAll(std::string& bytes);
    // Removes the file (still under our lock) and closes it.
    void Remove();

private:
    platform::FileHandle file_;  // the lock goes with it
    std::string name_;
};

// Creates the first free "mailin%d.txt" (1 to 999) in the current folder, already locked when its name
// appears, so no other program can take it; none when every name is used or the folder refuses.
std::optional<MailinFile> CreateNextMailinFile();

struct MailinFileCursor {
    std::vector<std::string> names;  // the listing taken by the first call
    std::size_t next = 0;
    bool listed = false;
};

// The next "mailin*.txt" of the current folder, open for reading and rewriting under our lock; names
// beginning with ".", files another program holds and files removed since the listing are skipped. None at
// the end, when the cursor is reset.
std::optional<MailinFile> OpenNextMailinFile(MailinFileCursor& cursor, std::string& name);

// The number of entries of the current folder matching "mailin*.txt" (letter case ignored).
int CountMailinFiles();

}  // namespace mail
