// The intake pass's view of the users of "security.dat": the owner candidates of a received record by the access
// rules, and each user's mail address and certificate name for the notifications.
#pragma once

#include "foundation/form_template_list.h"
#include "mail/form_intake.h"
#include "reports/user_security_record.h"

namespace reports {

// Both callbacks read the user file afresh at each call; `state` (the logged-in user's) and `catalogue` must
// outlive the pass.
mail::IntakeUsers IntakeUsersFor(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue);

}  // namespace reports
