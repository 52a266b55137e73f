// Finding users in "security.dat": each call reads the file afresh, so a change saved by another program is
// seen at once. A missing or unreadable file finds nobody.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/user_security_record.h"

namespace reports {

// The first user of that name, ASCII case ignored.
std::optional<UserSecurityRecord> FindUser(std::string_view name);
bool UserExists(std::string_view name);

// The first user of that name, with its e-mail address and certificate name set into the strings (left as
// they were when there is none).
std::optional<UserSecurityRecord> GetUserMailIdentity(std::string_view name, std::string& email,
                                                      std::string& certificate_name);

// The first user, in file order, with the Supervisor right.
std::optional<UserSecurityRecord> FindFirstSupervisor();
// The first user with the Branch Manager right whose branches hold the branch.
std::optional<UserSecurityRecord> FindBranchManager(std::string_view branch);
// The first user with the Dept Manager right and a department list who heads the department (any, when it
// is empty) for the branch: the user has no branches, the branch is empty, or one of the user's branches is it.
std::optional<UserSecurityRecord> FindDepartmentHead(std::string_view branch, std::string_view department);

// Every user name, in file order, appended to the list.
void ListAllUsers(std::vector<std::string>& names);

}  // namespace reports
