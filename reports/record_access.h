// Which users may see which forms and records, to whom a received record may be handed, and who may take over
// another user's records. Every call reads the user file afresh. Without "security.dat" every test grants; a
// file that exists but cannot be read denies every test that needs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/form_groups.h"
#include "foundation/form_template.h"
#include "foundation/form_template_list.h"
#include "reports/user_security_file.h"
#include "reports/user_security_record.h"

namespace reports {

// Form-level access for the form of that name, or (with `is_record_text`) for the form the text belongs to.
// The allowed forms compare whole names with ASCII case ignored.
bool CanUserAccessForm(const foundation::CHtmlFormTemplateList& catalogue, std::string_view form_or_text,
                       const UserSecurityRecord& user, bool is_record_text);

// Record-level access under the form's rules: the owner rule, then the department and branch rules. Fills the
// state's access kind, owner-or-value text and reason.
bool CheckRecordAccess(const foundation::CHtmlFormTemplate& form, UserAccessState& state, const UserSecurityRecord& user,
                       std::string_view record_text);

// Both tests for the named user and the form the text belongs to; the state's user becomes that user. False
// when the text names no form, the user does not exist, or the file is unreadable; true without the file.
bool CanUserSeeRecord(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue, std::string_view record_text,
                      std::string_view user_name);

// Whether one of the owner's departments (branches) is one of the user's. False when the owner is not a user or
// the file cannot be read, so managers inherit nothing from unknown owners.
bool SharesDepartmentWithUser(std::string_view owner_name, const UserSecurityRecord& user);
bool SharesBranchWithUser(std::string_view owner_name, const UserSecurityRecord& user);

// Filters the starting list (names each ended by a TAB, CR or LF) to the users who may see the record, or, when
// none may, builds it: ordinary users with the form and a matching branch and department, else department
// heads, else branch managers, else the first supervisor. Names each followed by a TAB. False, with an empty
// list, when the file exists but cannot be read: the caller keeps the mail rather than store a record without
// owner. Without the file there are no users: true, with an empty list.
bool GetRecordOwnerCandidates(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue,
                              const foundation::CHtmlFormTemplate& form, std::string_view record_text, std::string& candidates);

// Whether the candidate may take over the owner's records: a supervisor, or a user who holds every branch,
// department and allowed form of the owner. False for no candidate; true without the file.
bool IsCompatibleOwner(const UserSecurityRecord* candidate, const UserSecurityRecord& owner);
bool AreUsersCompatible(std::string_view owner_name, std::string_view candidate_name);
// The other users, in file order, that may take over the owner's records. True when the owner was found.
bool GetCompatibleOwners(std::string_view owner_name, std::vector<std::string>& names);

// The users of the table, other than the owner, who may open the form and hold every branch and every
// department of the owner.
void ListOwnerChangeCandidates(const foundation::CHtmlFormTemplateList& catalogue, std::string_view form_name,
                               const UserSecurityRecord& owner, std::vector<std::string>& names,
                               const CUserSecurityTable& table);

// Brings the allowed forms of every user of the form group in line with the group's new forms (as `groups` now
// holds them): the group's
// former forms go, the new ones come, and a former group form the user did not hold is not given. A form
// name longer than a slot holds is left out. One exclusive lock covers the read and the write; false when
// the file is unreadable or the write fails.
bool RewriteFormGroupUsers(const std::vector<std::string>& old_group_forms, std::string_view group_name,
                           const foundation::CFormGroupList& groups);

}  // namespace reports
