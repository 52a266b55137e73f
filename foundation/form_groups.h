// Form groups: named sets of forms with which users are given access, kept in "formgrps.txt" (one line per
// group: its name and a TAB, each form name and a TAB, CR LF).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

struct CFormGroup {
    std::string name;
    std::vector<std::string> forms;
};

class CFormGroupList {
public:
    static constexpr std::string_view kFileName = "formgrps.txt";

    CFormGroupList() = default;
    virtual ~CFormGroupList() = default;

    // Appends an empty group (a repeated name is allowed). False for a name with a TAB, CR or LF, which the
    // file could not hold.
    bool AddGroup(std::string_view group_name);
    // Index of the first group of that name (case ignored), or -1.
    int FindGroup(std::string_view group_name) const;
    void ClearGroup(std::string_view group_name);
    // Appends the form to the first group of that name unless it holds the form already (case ignored).
    // False when nothing was added: no such group, the form already there, or a name the file could not hold.
    bool AddForm(std::string_view group_name, std::string_view form_name);
    bool HasForm(std::string_view group_name, std::string_view form_name) const;
    void GetGroupForms(std::string_view group_name, std::vector<std::string>& forms) const;
    void GetGroupNames(std::vector<std::string>& names) const;
    const std::vector<CFormGroup>& Groups() const { return groups_; }

    // The file's text, and the groups of a file's text added to these.
    std::string BuildText() const;
    void LoadText(std::string_view text);

    // Adds the groups of "formgrps.txt"; a missing file adds nothing. False when the file exists but could not
    // be read (another program kept its lock, or it is unreadable).
    bool Load();
    // Replaces "formgrps.txt" under its lock. False when the lock or the write fails; the old file is kept.
    bool Save() const;

private:
    std::vector<CFormGroup> groups_;
};

}  // namespace foundation
