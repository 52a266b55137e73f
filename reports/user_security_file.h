// "security.dat": the office's users, enciphered with the file key, one fixed record per user and no header.
// Without the file security is off (a single-user office). A file that exists but cannot be read fails
// closed: nobody is found, nobody logs in, nothing writes over it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "reports/user_security_record.h"

namespace reports {

inline constexpr char kUserSecurityFileName[] = "security.dat";
// The readers take at most this many records; the list needs an empty one after its last user.
inline constexpr std::size_t kMaxUserRecords = 500;
inline constexpr std::size_t kMaxUsers = kMaxUserRecords - 1;

enum class UserFileStatus {
    Missing,     // no directory entry of that name: security is off
    Unreadable,  // cannot be opened, stayed locked through the retries, or does not hold whole user records
    Read,
};

struct UserFile {
    UserFileStatus status = UserFileStatus::Missing;
    std::vector<UserSecurityRecord> users;  // in file order, up to the first record with an empty name
    bool missing() const { return status == UserFileStatus::Missing; }
    bool readable() const { return status == UserFileStatus::Read; }
};

// The whole file under its shared lock.
UserFile ReadUserSecurityFile();

// Only whether a directory entry "security.dat" exists; the rights tests need no more.
bool UserSecurityFileExists();

// The users as parsed from the deciphered bytes of a file of `length` bytes; none when the length is not a
// whole number of records, exceeds kMaxUserRecords records, or a user record is not well formed.
std::optional<std::vector<UserSecurityRecord>> ParseUserRecords(std::string_view deciphered, std::size_t length);

// Replaces the first user of the record's name (dropping later ones of that name, left by older programs), or
// appends a new name; creates the file (mode 0600) when it is missing. One exclusive lock covers the read and
// the write. False, with the file untouched, for a record without a name or not well formed, when the save would
// make a 500th user, and when the file is unreadable or the write fails.
bool SaveUserRecord(const UserSecurityRecord& user);

// A loaded copy of the users, for the functions that rewrite the whole file.
class CUserSecurityTable {
public:
    std::vector<UserSecurityRecord> records;  // the users, in file order

    int Count() const { return static_cast<int>(records.size()); }
    // Loads the file; false (no records) when it is missing or unreadable.
    bool Load();
    void FreeRecords() { records.clear(); }
    // Copy of the first record of that name (ASCII case ignored).
    std::optional<UserSecurityRecord> FindUser(std::string_view name) const;
    bool HasSupervisor() const;
    // Writes the records as the new file when one of them is a supervisor; without one nothing is written and
    // the result is true, so the file never loses its last supervisor. False, file untouched, for more than
    // kMaxUsers records, a record without a name or not well formed, a file that exists but is unreadable, or a
    // failed write. The records are freed in every case.
    bool Save();
};

// Replace every branch (department) slot equal to the old name, ASCII case ignored, by the new name in every
// user, and save when anything changed (under the rule of CUserSecurityTable::Save). One exclusive lock covers
// the read and the write; an unchanged file is not written. False, file untouched, for a new name that is empty
// or longer than a slot holds, and when the file is unreadable or the write fails. The table is left empty.
bool RenameBranchForAllUsers(CUserSecurityTable& table, std::string_view old_name, std::string_view new_name);
bool RenameDepartmentForAllUsers(CUserSecurityTable& table, std::string_view old_name, std::string_view new_name);

// How a rewrite under the lock ends.
enum class UserFileChange { Write, Keep, Refuse };

// Runs `change` on the users of the file under one exclusive lock and writes them when it asks. A missing file
// is handed over as no users when `create_when_missing`, and then created atomically (mode 0600); otherwise a
// missing file gives true without calling `change`. False for an unreadable file, a refusal or a failed write.
bool UpdateUserSecurityFile(bool create_when_missing,
                            const std::function<UserFileChange(std::vector<UserSecurityRecord>& users)>& change);

}  // namespace reports
