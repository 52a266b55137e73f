// What the record access rules read of the form types: for each form, the settings of its catalogue template
// that decide who may see its records, and how a record text names its form and its owner, branch and
// department. The form catalogue fills a FormAccessCatalogue from its templates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports {

// The system field that holds the user a record is assigned to.
inline constexpr char kFileOwnerField[] = "XYZ99_file_owner";

struct FormAccessRules {
    std::string form_name;
    std::string name_field;        // tells a record text as this form's
    bool owner_only_view = false;  // only the record's owner (and those above the owner) may see it
    std::string branch_field;      // the page fields holding a record's branch and department
    std::string department_field;
    std::vector<std::string> branches;  // the form's own branch and department tables
    std::vector<std::string> departments;
};

class FormAccessCatalogue {
public:
    std::vector<FormAccessRules> forms;

    // The first form of that name, ASCII case ignored (forms whose names differ only in case count as one).
    const FormAccessRules* FindByName(std::string_view form_name) const;
    // The first form whose name field and colon open a line of the text: a label quoted inside a value
    // never decides the form.
    const FormAccessRules* FindByRecordText(std::string_view record_text) const;
};

// The value of the record text's first line that opens with the field name and a colon (ASCII case ignored),
// blanks trimmed; empty when there is none.
std::string RecordFieldValue(std::string_view record_text, std::string_view field_name);

}  // namespace reports
