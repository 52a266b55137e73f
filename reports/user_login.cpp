/*
 * Logs users in against the user file and stores new password hashes. LoginUser reads the file
 * once and hands each record of the typed name, in file order, to CheckUserPassword.
 * SetUserPassword hashes first. It then changes only the password bytes of the first stored record
 * of that name under the file's exclusive lock, and copies the hash into the caller's record only
 * after the write succeeded. A login that meets an old clear password calls SetUserPassword to
 * replace it.
 */
#include "reports/user_login.h"

#include <algorithm>
#include <string>

#include "platform/ascii_case.h"
#include "reports/user_password_hash.h"
#include "reports/user_security_file.h"

namespace reports {
namespace {

// The stored value: the password bytes up to their first NUL (an old clear password may run over the
// reserved bytes after the field).
std::string_view StoredPassword(const UserSecurityRecord& user) {
    const std::string_view area = user.PasswordArea();
    // find gives npos when there is no NUL, and the min then keeps the whole area; "abc" followed
    // by NULs gives "abc".
    return area.substr(0, std::min(area.find('\0'), area.size()));
}

}  // namespace

LoginOutcome LoginUser(std::string_view password, std::string_view name, UserSecurityRecord& user) {
    const UserFile file = ReadUserSecurityFile();
    if (!file.readable()) return LoginOutcome::Refused;
    for (const auto& candidate : file.users) {
        if (!platform::EqualsNoCase(candidate.Name(), name)) continue;
        switch (CheckUserPassword(StoredPassword(candidate), password)) {
            case PasswordCheck::Empty:
                user = candidate;
                return LoginOutcome::MustSetPassword;
            case PasswordCheck::Match:
                user = candidate;
                return LoginOutcome::Granted;
            case PasswordCheck::LegacyMatch: {
                UserSecurityRecord rehashed = candidate;
                user = SetUserPassword(rehashed, password) ? rehashed : candidate;
                return LoginOutcome::Granted;
            }
            case PasswordCheck::NoMatch:
                break;  // an older record of the same name may still match
        }
    }
    return LoginOutcome::Refused;
}

bool SetUserPassword(UserSecurityRecord& user, std::string_view password) {
    // The slow derivation runs before the file is locked, so the lock is not held during it.
    const std::optional<std::string> hash = HashUserPassword(password);
    if (!hash) return false;
    const std::string name = user.Name();
    if (name.empty()) return false;
    bool found = false;
    // With false, a missing file returns true without running the callback, so found stays false
    // and the result is false.
    const bool saved = UpdateUserSecurityFile(false, [&](std::vector<UserSecurityRecord>& users) {
        for (auto& stored : users) {
            if (platform::EqualsNoCase(stored.Name(), name)) {
                found = stored.SetPasswordArea(*hash);
                return found ? UserFileChange::Write : UserFileChange::Refuse;
            }
        }
        return UserFileChange::Refuse;
    });
    if (!saved || !found) return false;
    user.SetPasswordArea(*hash);
    return true;
}

}  // namespace reports
