/*
 * Reads and rewrites the enciphered user file. ReadUserSecurityFile deciphers the whole file and
 * parses it into fixed-size records. Every change goes through UpdateUserSecurityFile: it opens
 * the file read-write and takes an exclusive lock. It then parses the file, lets a callback edit
 * the list and answer Write, Keep or Refuse, and writes back before unlocking. SaveUserRecord,
 * CUserSecurityTable::Save and the renames are such callbacks. When creation is allowed, a missing
 * file is built and linked into place; losing that race sends the update back to open the other
 * program's file.
 */
#include "reports/user_security_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_cipher.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace reports {
namespace {

using platform::FileHandle;
using platform::FileStatus;

// 500 records of kSize bytes: the largest file the reader takes.
constexpr std::size_t kFileLimit = kMaxUserRecords * UserSecurityRecord::kSize;
// Attempts to create the file when another program creates it at the same moment.
constexpr int kCreateAttempts = 3;

bool AnySupervisor(const std::vector<UserSecurityRecord>& users) {
    for (const auto& user : users) {
        if (user.IsSupervisor()) return true;
    }
    return false;
}

// A nameless record would end the list at the next read, since ParseUserRecords stops there, and
// every user after it would be hidden.
bool AllWritable(const std::vector<UserSecurityRecord>& users) {
    if (users.size() > kMaxUsers) return false;
    for (const auto& user : users) {
        if (!user.HasName() || !user.IsWellFormed()) return false;
    }
    return true;
}

std::string EncipherUsers(const std::vector<UserSecurityRecord>& users) {
    std::string plain;
    plain.reserve(users.size() * UserSecurityRecord::kSize);
    for (const auto& user : users) plain.append(user.Bytes());
    return foundation::EncryptBufferWithFileKey(plain);
}

// Writes a new file under a private name and links it into place, so no reader ever meets it empty. `exists`
// tells that another program created the file first.
bool CreateUserFile(const std::string& bytes, bool& exists) {
    exists = false;
    const std::string temp = std::string(kUserSecurityFileName) + "." + std::to_string(::getpid()) + ".new";
    FileStatus status;
    {
        // O_EXCL with O_NOFOLLOW never opens an existing file or a link under the private name.
        FileHandle file = FileHandle::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, status,
                                           foundation::kPrivateFileMode);
        if (!status && status.error_number == EEXIST) {  // left by a process of our id that ended early
            ::unlink(temp.c_str());
            file = FileHandle::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, status,
                                    foundation::kPrivateFileMode);
        }
        if (!status) return false;
        status = file.SetMode(foundation::kPrivateFileMode);
        if (status) status = file.WriteAll(bytes);
    }
    // link fails with EEXIST when the name is taken, so a file created meanwhile is never
    // replaced; exists then sends the caller back to lock that file.
    if (status && ::link(temp.c_str(), kUserSecurityFileName) != 0) {
        exists = errno == EEXIST;
        status = FileStatus::Failure(errno, "link", kUserSecurityFileName);
    }
    ::unlink(temp.c_str());
    // The private name is removed in every case; after a successful link the data stays under the
    // real name.
    return status.ok();
}

}  // namespace

bool UserSecurityFileExists() {
    struct stat info {};
    // Any lstat failure other than ENOENT, such as denied search permission, counts as existing,
    // and so does a link without a target, so security stays on when in doubt.
    return ::lstat(kUserSecurityFileName, &info) == 0 || errno != ENOENT;
}

std::optional<std::vector<UserSecurityRecord>> ParseUserRecords(std::string_view deciphered, std::size_t length) {
    if (length % UserSecurityRecord::kSize != 0 || length > kFileLimit || deciphered.size() < length) {
        return std::nullopt;
    }
    std::vector<UserSecurityRecord> users;
    for (std::size_t offset = 0; offset < length; offset += UserSecurityRecord::kSize) {
        UserSecurityRecord record = UserSecurityRecord::FromBytes(deciphered.substr(offset, UserSecurityRecord::kSize));
        // The first nameless record ends the list and later records are not read: of three records
        // with the second nameless, one user results.
        if (!record.HasName()) break;
        if (!record.IsWellFormed()) return std::nullopt;
        users.push_back(record);
    }
    return users;
}

UserFile ReadUserSecurityFile() {
    UserFile result;
    const foundation::EncryptedFile file = foundation::ReadEncryptedFile(kUserSecurityFileName, kFileLimit);
    // Missing only when the reader found nothing and lstat agrees; every other failure is
    // Unreadable.
    if (file.status == foundation::EncryptedFileStatus::Missing && !UserSecurityFileExists()) return result;
    result.status = UserFileStatus::Unreadable;
    if (!file) return result;
    auto users = ParseUserRecords(file.bytes, file.length);
    if (!users) return result;
    result.users = std::move(*users);
    result.status = UserFileStatus::Read;
    return result;
}

bool UpdateUserSecurityFile(bool create_when_missing,
                            const std::function<UserFileChange(std::vector<UserSecurityRecord>& users)>& change) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        FileStatus status;
        FileHandle file = FileHandle::Open(kUserSecurityFileName, O_RDWR, status);
        if (!status) {
            // An error other than ENOENT, or ENOENT while a directory entry exists (such as a link
            // without a target), counts as unreadable.
            if (status.error_number != ENOENT || UserSecurityFileExists()) return false;
            if (!create_when_missing) return true;
            std::vector<UserSecurityRecord> users;
            const UserFileChange decision = change(users);
            // The callback sees no users; Keep gives true, Refuse gives false, and in both cases
            // no file is made.
            if (decision != UserFileChange::Write) return decision == UserFileChange::Keep;
            bool exists = false;
            if (CreateUserFile(EncipherUsers(users), exists)) return true;
            if (!exists) return false;
            // change runs again on the other file's users, so it must take its result from the
            // list it is handed and not from an earlier call.
            continue;  // another program created it first: change its users under its lock
        }
        if (platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0) return false;
        std::int64_t size = 0;
        status = file.Size(size);
        std::string raw;
        std::optional<std::vector<UserSecurityRecord>> users;
        // An oversized file, a failed read or bytes that do not parse leave users empty and end in
        // Refuse, with nothing written.
        if (status && static_cast<std::uint64_t>(size) <= kFileLimit) {
            status = file.ReadToEnd(raw);
            if (status) users = ParseUserRecords(foundation::DecryptBufferWithFileKey(raw), raw.size());
        }
        UserFileChange decision = users ? change(*users) : UserFileChange::Refuse;
        if (decision == UserFileChange::Write) {
            status = file.SetMode(foundation::kPrivateFileMode);
            // Emptied first because the new contents may be shorter than the old.
            if (status) status = file.TruncateToEmpty();
            if (status) status = file.WriteAll(EncipherUsers(*users));
        }
        platform::UnlockWholeFile(&file);
        if (decision != UserFileChange::Write) return decision == UserFileChange::Keep;
        return status.ok();
    }
    return false;
}

bool SaveUserRecord(const UserSecurityRecord& user) {
    if (!user.HasName() || !user.IsWellFormed()) return false;
    const std::string name = user.Name();
    return UpdateUserSecurityFile(true, [&](std::vector<UserSecurityRecord>& users) {
        bool placed = false;
        // Example: with "ann", "Ann" and "bob" stored, a save of "ANN" replaces the first record
        // with the new one, erases the second and keeps "bob".
        for (auto it = users.begin(); it != users.end();) {
            if (!platform::EqualsNoCase(it->Name(), name)) {
                ++it;
            } else if (!placed) {
                *it++ = user;
                placed = true;
            } else {
                it = users.erase(it);  // a second record of the name, left by older programs
            }
        }
        if (!placed) {
            if (users.size() >= kMaxUsers) return UserFileChange::Refuse;
            users.push_back(user);
        }
        return UserFileChange::Write;
    });
}

bool CUserSecurityTable::Load() {
    UserFile file = ReadUserSecurityFile();
    records = std::move(file.users);
    return file.readable();
}

std::optional<UserSecurityRecord> CUserSecurityTable::FindUser(std::string_view name) const {
    for (const auto& record : records) {
        if (platform::EqualsNoCase(record.Name(), name)) return record;
    }
    return std::nullopt;
}

bool CUserSecurityTable::HasSupervisor() const { return AnySupervisor(records); }

bool CUserSecurityTable::Save() {
    std::vector<UserSecurityRecord> users = std::move(records);
    FreeRecords();
    // An empty table has no supervisor either, so it returns true and writes nothing.
    if (!AnySupervisor(users)) return true;
    if (!AllWritable(users)) return false;
    return UpdateUserSecurityFile(true, [&](std::vector<UserSecurityRecord>& stored) {
        // The stored users are replaced whole by the table's, whatever the file held; a missing
        // file is created.
        stored = std::move(users);
        return UserFileChange::Write;
    });
}

namespace {

using ListGetter = std::vector<std::string> (UserSecurityRecord::*)() const;
using ListSetter = bool (UserSecurityRecord::*)(const std::vector<std::string>&);

bool RenameInLists(CUserSecurityTable& table, std::string_view old_name, std::string_view new_name, ListGetter get,
                   ListSetter set) {
    table.FreeRecords();
    if (new_name.empty() || new_name.size() > UserSecurityRecord::kMaxNameLength) return false;
    return UpdateUserSecurityFile(false, [&](std::vector<UserSecurityRecord>& users) {
        bool changed = false;
        for (auto& user : users) {
            std::vector<std::string> names = (user.*get)();
            bool user_changed = false;
            for (auto& name : names) {
                // Every matching slot is renamed, so a user holding the old name twice gets the
                // new name twice.
                if (platform::EqualsNoCase(name, old_name)) {
                    name = new_name;
                    user_changed = true;
                }
            }
            // One setter refusal ends the rename for every user, and the file is not written.
            if (user_changed && !(user.*set)(names)) return UserFileChange::Refuse;
            changed = changed || user_changed;
        }
        // As a table save: a file without a supervisor is not rewritten.
        if (!changed || !AnySupervisor(users)) return UserFileChange::Keep;
        return UserFileChange::Write;
    });
}

}  // namespace

bool RenameBranchForAllUsers(CUserSecurityTable& table, std::string_view old_name, std::string_view new_name) {
    return RenameInLists(table, old_name, new_name, &UserSecurityRecord::Branches, &UserSecurityRecord::SetBranches);
}

bool RenameDepartmentForAllUsers(CUserSecurityTable& table, std::string_view old_name, std::string_view new_name) {
    return RenameInLists(table, old_name, new_name, &UserSecurityRecord::Departments,
                         &UserSecurityRecord::SetDepartments);
}

}  // namespace reports
