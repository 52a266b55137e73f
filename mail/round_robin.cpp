/*
 * Picks the next owner of a new record in turn among a form's candidate users, keyed by form,
 * branch value and department value. NextOwner reads the branch and department fields from the
 * record and passes them to NextOwnerForValues. That function keeps the last owner in a state
 * file, locked across its read and its write, and ChooseOwner steps one place along the candidate
 * list.
 */
#include "mail/round_robin.h"

#include <fcntl.h>

#include "foundation/form_template.h"
#include "foundation/html_field_data.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/path_names.h"

namespace mail {
namespace {

// With candidates "ann\tbob\tcy\t": a last owner of "BOB" gives "cy", "cy" gives "ann" because its
// next field is empty, and an unlisted "dan" gives "ann".
std::string ChooseOwner(std::string_view candidates, std::string_view last_owner) {
    const std::string first = foundation::GetNthField(0, candidates);
    if (last_owner.empty()) return first;
    for (int i = 0;; ++i) {
        const std::string entry = foundation::GetNthField(i, candidates);
        if (entry.empty()) return first;
        if (platform::EqualsNoCase(entry, last_owner)) {
            const std::string next = foundation::GetNthField(i + 1, candidates);
            return next.empty() ? first : next;
        }
    }
}

}  // namespace

std::string RoundRobinFileName(std::string_view form_name, std::string_view branch_value,
                               std::string_view department_value) {
    return platform::MakeSafeFileName(std::string(form_name) + "-" + std::string(branch_value) + "-" +
                                      std::string(department_value) + "_rr.txt");
}

int CRoundRobin::NextOwnerForValues(std::string_view form_name, std::string_view branch_value,
                                    std::string_view department_value, std::string& candidates, std::string& owner) {
    if (foundation::GetNthField(0, candidates).empty()) return 0;
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(
        RoundRobinFileName(form_name, branch_value, department_value), O_RDWR | O_CREAT, status);
    if (!status || platform::LockWholeFile(&file, platform::LockKind::Exclusive) != 0) return 0;
    std::string last_owner;
    if (!file.ReadToEnd(last_owner)) last_owner.clear();  // an unreadable file counts as empty
    // Only the text before the first NUL counts as the last owner.
    const std::string chosen = ChooseOwner(candidates, std::string_view(last_owner).substr(0, last_owner.find('\0')));
    const bool written = file.ReplaceContent(chosen).ok();
    // The file is unlocked whether or not the write worked. On a failed write, the caller's
    // strings are left as they were.
    platform::UnlockWholeFile(&file);
    if (!written) return 0;
    owner = chosen;
    candidates = chosen + "\t";
    return 1;
}

int CRoundRobin::NextOwner(const foundation::CHtmlFormTemplate& form, std::string_view record_text, bool round_robin,
                           std::string& candidates, std::string& owner) {
    if (!round_robin) return 0;
    const foundation::CHtmlFieldData record(std::string{record_text});
    auto value = [&](const std::string& field) {
        std::string found;
        // found starts empty, so a form without a branch or department field name gives an empty
        // value for it.
        if (!field.empty()) record.GetFieldValue(field, found);
        return found;
    };
    return NextOwnerForValues(form.form_name, value(form.branch_field), value(form.department_field), candidates,
                              owner);
}

CRequestforInfoManager::CRequestforInfoManager() {
    platform::MakeFolder(kBaseRequestFormsFolder);
    platform::MakeFolder(kRequestGeneralFormsFolder);
}

}  // namespace mail
