// The rights of a user record: every right is granted while the office has no user file.
#pragma once

#include "reports/user_security_record.h"

namespace reports {

// True when "security.dat" does not exist, or the record holds the Supervisor right or the right itself
// (0 to 5). A file that exists but cannot be read grants only what the record in hand holds.
bool UserHasRight(const UserSecurityRecord& user, int right);

// The Delete File right; without it the message sink says so and the result is false.
bool CheckDeleteFileRight(const UserSecurityRecord& user);

inline constexpr char kNoSecurityLevelMessage[] = "You do not have the security level for this feature";

}  // namespace reports
