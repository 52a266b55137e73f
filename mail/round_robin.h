// Handing a form's new records to its users in turn, and the request-for-information folders made at start.
#pragma once

#include <string>
#include <string_view>

namespace foundation {
class CHtmlFormTemplate;
}

namespace mail {

// The state file of one form, branch value and department value: "<form>-<branch>-<department>_rr.txt" in the
// program folder. The values come from visitors, so "/", "\" and control bytes in the name become "_".
std::string RoundRobinFileName(std::string_view form_name, std::string_view branch_value,
                               std::string_view department_value);

class CRoundRobin {
public:
    // With the flag set: the user after the last owner in the candidate list (user names, each followed by a
    // TAB; ASCII case ignored), or its first user when the last owner is unknown or was the list's last. The
    // state file is locked from its read to its write, so two programs never pick the same turn. 1 with the
    // owner, the state file holding it and the candidate list cut to "<owner>\t"; 0 (nothing changed) when the
    // flag is off, the list is empty or the state file cannot be locked.
    int NextOwner(const foundation::CHtmlFormTemplate& form, std::string_view record_text, bool round_robin,
                  std::string& candidates, std::string& owner);

    // The same for a form name and the record's branch and department values.
    int NextOwnerForValues(std::string_view form_name, std::string_view branch_value,
                           std::string_view department_value, std::string& candidates, std::string& owner);
};

inline constexpr char kBaseRequestFormsFolder[] = "BaseRequestForms";
inline constexpr char kRequestGeneralFormsFolder[] = "BaseRequestForms/RequestGeneralForms";

// Makes "BaseRequestForms" and its "RequestGeneralForms" (existing folders are fine).
class CRequestforInfoManager {
public:
    CRequestforInfoManager();
};

}  // namespace mail
