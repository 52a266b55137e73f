// Logging a user in, and setting a user's password. The dialogs that ask for them live with the desktop's
// start-up; these are the checks behind them.
#pragma once

#include <string_view>

#include "reports/user_security_record.h"

namespace reports {

enum class LoginOutcome {
    Refused,          // no such user, a wrong password, or the user file missing or unreadable
    Granted,          // `user` holds the user's record
    MustSetPassword,  // the user has no password yet: the login completes once SetUserPassword succeeds
};

// The first user of that name (ASCII case ignored) whose stored password the typed one matches exactly; a user
// without a stored password asks for one whatever was typed. An old clear password that matches is replaced by
// its hash; when that rewrite fails the login stands and the rewrite is tried at the next login.
LoginOutcome LoginUser(std::string_view password, std::string_view name, UserSecurityRecord& user);

// Stores the hash of the password in the record and in the file's first user of that name (only the password
// bytes of the stored record change). False, record and file unchanged, for an empty password, a user not in
// the file, or a file that is missing, unreadable or cannot be written.
bool SetUserPassword(UserSecurityRecord& user, std::string_view password);

}  // namespace reports
