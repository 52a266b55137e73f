// Record locks: a program that has a record open holds an exclusive lock on the file locks/<id>.txt, so
// that a second user or program learns at once that the record is busy. Only the desktop program takes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace foundation {

class RecordLockList {
public:
    RecordLockList() = default;
    // Locks still held end with the object; their files stay behind and block nobody.
    ~RecordLockList() = default;
    RecordLockList(const RecordLockList&) = delete;
    RecordLockList& operator=(const RecordLockList&) = delete;

    // True when this program now holds the record's lock, also when it held it already (ids compared
    // ignoring case). False at once when another program holds it, or the lock file cannot be opened, or
    // the id is not decimal. A lock file left behind by a program that ended is simply locked again.
    bool LockRecord(std::string_view id);
    // Lets the record go: the lock file is deleted while still locked, then unlocked and closed. Nothing
    // happens for an id this program does not hold.
    void UnlockRecord(std::string_view id);

    bool IsHeld(std::string_view id) const;
    std::size_t HeldCount() const { return entries_.size(); }

private:
    struct FileLockEntryType {
        std::string id;
        platform::FileHandle file;
    };
    std::vector<FileLockEntryType> entries_;
};

}  // namespace foundation
