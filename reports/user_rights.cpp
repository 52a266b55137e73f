/*
 * Tests a user's rights. An out-of-range right fails even without the user file; otherwise a
 * missing file grants, and else the Supervisor right or the right itself decides.
 */
#include "reports/user_rights.h"

#include "platform/message_sink.h"
#include "reports/user_security_file.h"

namespace reports {

bool UserHasRight(const UserSecurityRecord& user, int right) {
    if (right < 0 || right >= kUserRightCount) return false;
    if (!UserSecurityFileExists()) return true;
    return user.IsSupervisor() || user.HasRight(right);
}

bool CheckDeleteFileRight(const UserSecurityRecord& user) {
    if (UserHasRight(user, kRightDeleteFile)) return true;
    platform::ShowMessage(kNoSecurityLevelMessage, platform::MessageKind::Information);
    return false;
}

}  // namespace reports
