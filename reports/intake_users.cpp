/*
 * Wraps the record access functions as the two callbacks of an intake pass; the owner callback
 * captures state and catalogue by reference.
 */
#include "reports/intake_users.h"

#include "reports/record_access.h"
#include "reports/user_lookups.h"

namespace reports {

mail::IntakeUsers IntakeUsersFor(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue) {
    mail::IntakeUsers users;
    users.owner_candidates = [&state, &catalogue](const foundation::CHtmlFormTemplate& form,
                                                  std::string_view record_text, std::string& candidates) {
        return GetRecordOwnerCandidates(state, catalogue, form, record_text, candidates);
    };
    users.mail_identity = [](std::string_view user, std::string& address, std::string& certificate_name) {
        // Both outputs are emptied first, so no value left from an earlier call survives a lookup
        // that leaves them unset.
        address.clear();
        certificate_name.clear();
        GetUserMailIdentity(user, address, certificate_name);
    };
    return users;
}

}  // namespace reports
