// Form name check and the paths made from a form name.
#include "foundation/form_name.h"

namespace foundation {

bool IsValidFormName(std::string_view name) {
    // A leading point is refused, which also keeps "." and ".." out.
    if (name.empty() || name.front() == '.') return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        // These characters are refused because the name becomes part of the paths built below.
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return true;
}

std::string FormConfigPath(std::string_view form_name) {
    // The paths use backslash separators: "Loan" gives "Config\Loan.txt", "srchtm\Loan.htm" and
    // "data\Loan".
    return "Config\\" + std::string(form_name) + ".txt";
}

std::string FormPagePath(std::string_view form_name) {
    return "srchtm\\" + std::string(form_name) + ".htm";
}

std::string FormRecordFolder(std::string_view form_name) {
    return "data\\" + std::string(form_name);
}

}  // namespace foundation
