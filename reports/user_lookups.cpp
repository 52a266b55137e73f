/*
 * Looks users up by reading the whole user file once per call and returning a copy of the first
 * record, in file order, that passes a test. FindFirst is the one scan; the name, supervisor,
 * branch-manager and department-head searches only supply its predicate. A missing or unreadable
 * file yields no users, so each of them then comes back empty.
 */
#include "reports/user_lookups.h"

#include "platform/ascii_case.h"
#include "reports/user_security_file.h"

namespace reports {
namespace {

template <typename Test>
std::optional<UserSecurityRecord> FindFirst(Test test) {
    const UserFile file = ReadUserSecurityFile();
    for (const auto& user : file.users) {
        if (test(user)) return user;
    }
    return std::nullopt;
}

bool HeadsDepartment(const UserSecurityRecord& user, std::string_view branch, std::string_view department) {
    if (!user.HasRight(kRightDeptManager)) return false;
    const std::vector<std::string> departments = user.Departments();
    for (const auto& slot : departments) {
        // An empty department matches any slot, but a user with no departments never enters the
        // loop and heads nothing.
        if (!department.empty() && !platform::EqualsNoCase(department, slot)) continue;
        // Example: for branch "North", a user with no branches whose department matches gives
        // true; a user whose only branch is "South" gives false.
        if (branch.empty() || user.Branches().empty() || user.HasBranch(branch)) return true;
    }
    return false;
}

}  // namespace

std::optional<UserSecurityRecord> FindUser(std::string_view name) {
    return FindFirst([&](const UserSecurityRecord& user) { return platform::EqualsNoCase(user.Name(), name); });
}

bool UserExists(std::string_view name) { return FindUser(name).has_value(); }

std::optional<UserSecurityRecord> GetUserMailIdentity(std::string_view name, std::string& email,
                                                      std::string& certificate_name) {
    auto user = FindUser(name);
    if (user) {
        email = user->Email();
        certificate_name = user->CertificateName();
    }
    return user;
}

std::optional<UserSecurityRecord> FindFirstSupervisor() {
    return FindFirst([](const UserSecurityRecord& user) { return user.IsSupervisor(); });
}

std::optional<UserSecurityRecord> FindBranchManager(std::string_view branch) {
    return FindFirst([&](const UserSecurityRecord& user) {
        return user.HasRight(kRightBranchManager) && user.HasBranch(branch);
    });
}

std::optional<UserSecurityRecord> FindDepartmentHead(std::string_view branch, std::string_view department) {
    return FindFirst(
        [&](const UserSecurityRecord& user) { return HeadsDepartment(user, branch, department); });
}

void ListAllUsers(std::vector<std::string>& names) {
    const UserFile file = ReadUserSecurityFile();
    // Appends to the list; names already in it stay.
    for (const auto& user : file.users) names.push_back(user.Name());
}

}  // namespace reports
