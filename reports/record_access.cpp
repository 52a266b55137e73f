/*
 * Decides which users of the user security file may see a form or a record, and picks users to own
 * a received record. CanUserAccessForm checks the form and the user's branch and department lists
 * against the form's tables. CheckRecordAccess checks the record's owner and its branch and
 * department values, and writes the access kind, the owner or refused value and a reason into
 * UserAccessState. CanUserSeeRecord runs both checks for a named user, and
 * GetRecordOwnerCandidates filters or builds a tab-separated candidate list. The compatibility
 * functions and RewriteFormGroupUsers compare and update users' branch, department and form lists.
 */
#include "reports/record_access.h"

#include "foundation/string_lists.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"
#include "reports/record_field_value.h"
#include "reports/user_lookups.h"

namespace reports {
namespace {

// Names compare with ASCII case ignored; an empty names list never matches.
bool AnyIn(const std::vector<std::string>& names, const std::vector<std::string>& list) {
    for (const auto& name : names) {
        for (const auto& entry : list) {
            if (platform::EqualsNoCase(name, entry)) return true;
        }
    }
    return false;
}

// An empty names list always passes. For example, owner branches {"North"} lie within {"north",
// "South"}.
bool AllIn(const std::vector<std::string>& names, const std::vector<std::string>& list) {
    for (const auto& name : names) {
        if (!AnyIn({name}, list)) return false;
    }
    return true;
}

// Department and branch rules of a form that leaves them to its table: the user needs one of the table's names.
bool TableAllows(const std::vector<std::string>& user_names, const std::vector<std::string>& table,
                 const std::string& field) {
    // When the form has a field, the record's value decides later, in CheckRecordAccess. Only a
    // form with a table and no field needs an overlap here.
    return user_names.empty() || table.empty() || !field.empty() || AnyIn(user_names, table);
}

// A record's value against the user's list: refused when both are set and the value is not in the list.
bool ValueAllowed(const std::string& field, const std::vector<std::string>& user_names, std::string_view record_text,
                  UserAccessState& state, int refused_kind) {
    if (field.empty() || user_names.empty()) return true;
    const std::string value = RecordFieldValue(record_text, field);
    // A record with no value in the field passes. On a refusal, the value and the refused kind
    // stay in state for the caller to report.
    if (value.empty() || AnyIn({value}, user_names)) return true;
    state.owner_or_value = value;
    state.access_kind = refused_kind;
    state.reason.clear();
    return false;
}

// The candidate's names match the record's value, or with no value the form's table.
bool MatchesValueOrTable(const std::vector<std::string>& user_names, const std::string& value,
                         const std::vector<std::string>& table) {
    // A user with no names fits either way.
    if (value.empty() && table.empty()) return true;
    if (user_names.empty()) return true;
    return value.empty() ? AnyIn(user_names, table) : AnyIn({value}, user_names);
}

void AddCandidate(std::string& candidates, const std::optional<UserSecurityRecord>& user) {
    // A user the lookup did not find adds nothing.
    if (user) foundation::AppendTabField(user->Name(), candidates);
}

}  // namespace

bool CanUserAccessForm(const foundation::CHtmlFormTemplateList& catalogue, std::string_view form_or_text,
                       const UserSecurityRecord& user, bool is_record_text) {
    // Without a user security file, or for a supervisor, every form is allowed.
    if (!UserSecurityFileExists() || user.IsSupervisor()) return true;
    const foundation::CHtmlFormTemplate* form =
        is_record_text ? catalogue.FindByRecordText(form_or_text) : catalogue.FindByName(form_or_text);
    // A record of no known form is refused. A name of no known form is still checked by that name.
    if (is_record_text && !form) return false;
    const std::string form_name = form ? form->form_name : std::string(form_or_text);
    if (!user.HasForm(form_name)) return false;
    const std::vector<std::string> branches = user.Branches();
    const std::vector<std::string> departments = user.Departments();
    // A user with no branch or department restriction needs only the form; a restricted user is
    // refused a form that is not known.
    if (branches.empty() && departments.empty()) return true;
    if (!form) return false;
    return TableAllows(branches, form->branches, form->branch_field) &&
           TableAllows(departments, form->departments, form->department_field);
}

bool CheckRecordAccess(const foundation::CHtmlFormTemplate& form, UserAccessState& state, const UserSecurityRecord& user,
                       std::string_view record_text) {
    const std::string owner = RecordFieldValue(record_text, kFileOwnerField);
    // State starts as owner-kind access, so an owner-only refusal reports the owner.
    state.access_kind = kAccessByOwner;
    state.owner_or_value = owner;
    state.reason.clear();
    if (!owner.empty() && form.owner_only_view) {
        if (platform::EqualsNoCase(user.Name(), owner)) {
            state.reason = "File Owner";
            return true;
        }
        // These return true before the department and branch values are checked.
        if (!UserSecurityFileExists() || user.IsSupervisor()) return true;
        // The department-head right is tested first, so a user with both rights is judged only as
        // department head. The reason set below stays unless a value check refuses.
        if (user.HasRight(kRightDeptManager)) {
            if (!SharesDepartmentWithUser(owner, user)) return false;
            state.reason = "Department Head Inherit From " + owner;
        } else if (user.HasRight(kRightBranchManager)) {
            if (!SharesBranchWithUser(owner, user)) return false;
            state.reason = "Branch Manager Inherit From " + owner;
        } else {
            return false;
        }
    }
    // Department is checked before branch, so a record that fails both reports the department.
    state.access_kind = kAccessByRules;
    state.owner_or_value.clear();
    return ValueAllowed(form.department_field, user.Departments(), record_text, state, kAccessDepartmentRefused) &&
           ValueAllowed(form.branch_field, user.Branches(), record_text, state, kAccessBranchRefused);
}

bool CanUserSeeRecord(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue, std::string_view record_text,
                      std::string_view user_name) {
    // The form is found before the file is read, so a record of no known form is refused even when
    // no user file exists.
    const foundation::CHtmlFormTemplate* form = catalogue.FindByRecordText(record_text);
    if (!form) return false;
    const UserFile file = ReadUserSecurityFile();
    if (file.missing()) return true;
    // Only the first user whose name matches, case ignored, decides, and state.user keeps that
    // record. A name not in the file is refused.
    for (const auto& user : file.users) {
        if (!platform::EqualsNoCase(user.Name(), user_name)) continue;
        state.user = user;
        return CanUserAccessForm(catalogue, record_text, user, true) &&
               CheckRecordAccess(*form, state, user, record_text);
    }
    return false;
}

bool SharesDepartmentWithUser(std::string_view owner_name, const UserSecurityRecord& user) {
    // An unknown owner shares nothing.
    const auto owner = FindUser(owner_name);
    return owner && AnyIn(owner->Departments(), user.Departments());
}

bool SharesBranchWithUser(std::string_view owner_name, const UserSecurityRecord& user) {
    const auto owner = FindUser(owner_name);
    return owner && AnyIn(owner->Branches(), user.Branches());
}

bool GetRecordOwnerCandidates(UserAccessState& state, const foundation::CHtmlFormTemplateList& catalogue,
                              const foundation::CHtmlFormTemplate& form, std::string_view record_text, std::string& candidates) {
    const UserFile file = ReadUserSecurityFile();
    // A file that exists but cannot be read empties the list and returns false; every later path
    // returns true.
    if (!file.missing() && !file.readable()) {
        candidates.clear();
        return false;
    }
    // Given candidates are rechecked: each must still exist and be allowed to see the record, and
    // the scan stops at the first empty field. The kept list replaces the old one only if some
    // were dropped, and a list left empty is rebuilt below. Each check rewrites state.
    if (!candidates.empty()) {
        std::string kept;
        bool dropped = false;
        for (int n = 0;; ++n) {
            const std::string entry = foundation::GetNthField(n, candidates);
            if (entry.empty()) break;
            if (UserExists(entry) && CanUserSeeRecord(state, catalogue, record_text, entry)) {
                foundation::AppendTabField(entry, kept);
            } else {
                dropped = true;
            }
        }
        if (dropped) candidates = kept;
        if (!candidates.empty()) return true;
    }

    const std::string department =
        form.department_field.empty() ? std::string() : RecordFieldValue(record_text, form.department_field);
    const std::string branch =
        form.branch_field.empty() ? std::string() : RecordFieldValue(record_text, form.branch_field);
    // First choice is ordinary users, without supervisor or manager rights, who hold the form.
    // Their branch and department must fit the record's values, or the form's tables when the
    // record has none.
    for (const auto& user : file.users) {
        if (user.IsSupervisor() || user.HasRight(kRightBranchManager) || user.HasRight(kRightDeptManager)) continue;
        if (!user.HasForm(form.form_name)) continue;
        if (!MatchesValueOrTable(user.Branches(), branch, form.branches)) continue;
        if (!MatchesValueOrTable(user.Departments(), department, form.departments)) continue;
        foundation::AppendTabField(user.Name(), candidates);
    }
    if (!candidates.empty()) return true;

    // Next are department heads: of the record's department, else of each department in the form's
    // table, else one for the branch alone.
    if (!department.empty()) {
        AddCandidate(candidates, FindDepartmentHead(branch, department));
    } else if (!form.departments.empty()) {
        for (const auto& name : form.departments) AddCandidate(candidates, FindDepartmentHead(branch, name));
    } else {
        AddCandidate(candidates, FindDepartmentHead(branch, ""));
    }
    if (!candidates.empty()) return true;

    // Then branch managers: of the record's branch, else of each branch in the form's table.
    if (!branch.empty()) {
        AddCandidate(candidates, FindBranchManager(branch));
    } else {
        for (const auto& name : form.branches) AddCandidate(candidates, FindBranchManager(name));
    }
    if (!candidates.empty()) return true;

    // This is the last resort; true is returned even when no supervisor is found and the list
    // stays empty.
    AddCandidate(candidates, FindFirstSupervisor());
    return true;
}

bool IsCompatibleOwner(const UserSecurityRecord* candidate, const UserSecurityRecord& owner) {
    if (!candidate) return false;
    // The candidate must hold every branch, department and form of the owner. A null candidate
    // never passes. A supervisor passes, and so does any user when no security file exists.
    if (!UserSecurityFileExists() || candidate->IsSupervisor()) return true;
    return AllIn(owner.Branches(), candidate->Branches()) && AllIn(owner.Departments(), candidate->Departments()) &&
           AllIn(owner.Forms(), candidate->Forms());
}

bool AreUsersCompatible(std::string_view owner_name, std::string_view candidate_name) {
    const auto owner = FindUser(owner_name);
    // An unknown owner or an unknown candidate gives false.
    if (!owner) return false;
    const auto candidate = FindUser(candidate_name);
    return IsCompatibleOwner(candidate ? &*candidate : nullptr, *owner);
}

bool GetCompatibleOwners(std::string_view owner_name, std::vector<std::string>& names) {
    names.clear();
    // One read of the file serves both loops. owner points into it, and only that first matching
    // record is left out by address. An unknown owner gives false with names empty.
    const UserFile file = ReadUserSecurityFile();
    const UserSecurityRecord* owner = nullptr;
    for (const auto& user : file.users) {
        if (platform::EqualsNoCase(user.Name(), owner_name)) {
            owner = &user;
            break;
        }
    }
    if (!owner) return false;
    for (const auto& user : file.users) {
        if (&user != owner && IsCompatibleOwner(&user, *owner)) names.push_back(user.Name());
    }
    return true;
}

void ListOwnerChangeCandidates(const foundation::CHtmlFormTemplateList& catalogue, std::string_view form_name,
                               const UserSecurityRecord& owner, std::vector<std::string>& names,
                               const CUserSecurityTable& table) {
    names.clear();
    const std::string owner_name = owner.Name();
    // Works on the given table rather than on the file, and skips every record named like the
    // owner, case ignored. Unlike IsCompatibleOwner, it requires access to this one form only, not
    // all of the owner's forms.
    for (const auto& user : table.records) {
        if (platform::EqualsNoCase(user.Name(), owner_name)) continue;
        if (!CanUserAccessForm(catalogue, form_name, user, false)) continue;
        if (!AllIn(owner.Branches(), user.Branches()) || !AllIn(owner.Departments(), user.Departments())) continue;
        names.push_back(user.Name());
    }
}

bool RewriteFormGroupUsers(const std::vector<std::string>& old_group_forms, std::string_view group_name,
                           const foundation::CFormGroupList& groups) {
    std::vector<std::string> new_group_forms;
    groups.GetGroupForms(group_name, new_group_forms);
    std::vector<std::string> fitting;
    for (const auto& form : new_group_forms) {
        // Empty names and names longer than a record allows are left out of the new group's forms.
        if (!form.empty() && form.size() <= UserSecurityRecord::kMaxNameLength) fitting.push_back(form);
    }
    return UpdateUserSecurityFile(false, [&](std::vector<UserSecurityRecord>& users) {
        bool changed = false;
        for (auto& user : users) {
            // Users of other groups are untouched; the group name compares with case ignored.
            if (!platform::EqualsNoCase(user.FormGroup(), group_name)) continue;
            const std::vector<std::string> held = user.Forms();
            foundation::CExtStringArray missing;
            // Forms of the old group that the user did not hold stay out after the merge. Old
            // group {A, B}, new {A, B, C}, held {A, X}: missing is {B}. Removing the old group
            // leaves {X}, merging gives X, A, B, C, and removing missing leaves X, A, C.
            for (const auto& form : old_group_forms) {
                if (!AnyIn({form}, held)) missing.push_back(form);
            }
            foundation::CExtStringArray forms;
            forms.assign(held.begin(), held.end());
            forms.RemoveStrings(old_group_forms);
            forms.MergeUnique(fitting);
            forms.RemoveStrings(missing);
            // Forms beyond the maximum are cut from the end.
            if (forms.size() > UserSecurityRecord::kMaxForms) forms.resize(UserSecurityRecord::kMaxForms);
            if (forms == held) continue;
            // A record that refuses its new list aborts the whole update with Refuse. The file is
            // written only when some user changed.
            if (!user.SetForms(forms)) return UserFileChange::Refuse;
            changed = true;
        }
        return changed ? UserFileChange::Write : UserFileChange::Keep;
    });
}

}  // namespace reports
