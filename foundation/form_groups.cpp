// Form groups and "formgrps.txt".
#include "foundation/form_groups.h"

#include <algorithm>

#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

// TAB separates fields and CR and LF end lines in the file, so a name holding any of them would
// break its layout.
bool FitsTheFile(std::string_view name) {
    return name.find_first_of("\t\r\n") == std::string_view::npos;
}

}  // namespace

bool CFormGroupList::AddGroup(std::string_view group_name) {
    if (!FitsTheFile(group_name)) return false;
    // No duplicate check: FindGroup and every lookup built on it reach only the first group of a
    // repeated name.
    groups_.push_back(CFormGroup{std::string(group_name), {}});
    return true;
}

int CFormGroupList::FindGroup(std::string_view group_name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (platform::EqualsNoCase(groups_[i].name, group_name)) return static_cast<int>(i);
    }
    return -1;
}

void CFormGroupList::ClearGroup(std::string_view group_name) {
    const int index = FindGroup(group_name);
    if (index >= 0) groups_[index].forms.clear();
}

bool CFormGroupList::AddForm(std::string_view group_name, std::string_view form_name) {
    const int index = FindGroup(group_name);
    // Both the index and HasForm refer to the first group of that name, so the duplicate check
    // matches the group that gets the form.
    if (index < 0 || !FitsTheFile(form_name) || HasForm(group_name, form_name)) return false;
    groups_[index].forms.emplace_back(form_name);
    return true;
}

bool CFormGroupList::HasForm(std::string_view group_name, std::string_view form_name) const {
    const int index = FindGroup(group_name);
    if (index < 0) return false;
    const auto& forms = groups_[index].forms;
    return std::any_of(forms.begin(), forms.end(),
                       [&](const std::string& form) { return platform::EqualsNoCase(form, form_name); });
}

void CFormGroupList::GetGroupForms(std::string_view group_name, std::vector<std::string>& forms) const {
    const int index = FindGroup(group_name);
    if (index < 0) return;
    // Appends without clearing the caller's vector; an unknown group appends nothing.
    forms.insert(forms.end(), groups_[index].forms.begin(), groups_[index].forms.end());
}

void CFormGroupList::GetGroupNames(std::vector<std::string>& names) const {
    for (const CFormGroup& group : groups_) names.push_back(group.name);
}

std::string CFormGroupList::BuildText() const {
    std::string text;
    for (const CFormGroup& group : groups_) {
        // Each name is followed by a TAB and each group ends in CR LF: group "Loans" with forms
        // "A" and "B" gives "Loans\tA\tB\t\r\n".
        AppendTabField(group.name, text);
        for (const std::string& form : group.forms) AppendTabField(form, text);
        text += "\r\n";
    }
    return text;
}

void CFormGroupList::LoadText(std::string_view text) {
    // Everything from the first NUL on is ignored.
    text = text.substr(0, text.find('\0'));
    std::size_t position = 0;
    const auto at_line_end = [&] {
        return position < text.size() && (text[position] == '\r' || text[position] == '\n');
    };
    // A field runs up to the next TAB (stepped over), a line end or the end of the text.
    const auto read_field = [&] {
        // find_first_of returns npos when no separator follows; min clamps it to the size so the
        // field runs to the end of the text.
        const std::size_t end = std::min(text.find_first_of("\t\r\n", position), text.size());
        std::string field(text.substr(position, end - position));
        position = end;
        // Only a TAB is stepped over; a line end is left for the loops below, which is how the
        // last field of a line ends the form loop.
        if (position < text.size() && text[position] == '\t') ++position;
        return field;
    };
    while (position < text.size()) {
        if (at_line_end()) {  // an empty line holds no group
            while (at_line_end()) ++position;
            continue;
        }
        const std::string group = read_field();
        // A trailing TAB leaves the position at the line end, so "Loans\tA\t\r\n" gives group
        // "Loans" with form "A" and no empty form. A group line repeated in the text appends a
        // second group, but its forms go to the first one.
        AddGroup(group);
        while (position < text.size() && !at_line_end()) AddForm(group, read_field());
        while (at_line_end()) ++position;
    }
}

bool CFormGroupList::Load() {
    const WholeFile file = ReadWholeFile(kFileName);
    // A missing file is success with nothing added; any other failure returns false before
    // parsing.
    if (file.status == WholeFileStatus::Missing) return true;
    if (!file.ok()) return false;
    // Groups are appended to those held, so loading twice gives each group name twice, with the
    // forms in the first copy.
    LoadText(file.bytes);
    return true;
}

bool CFormGroupList::Save() const {
    return WriteStringToFile(BuildText(), kFileName);
}

}  // namespace foundation
