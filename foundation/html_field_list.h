// The field names of a form, read one by one from a field text (lines of a name, a colon and a value), for
// the field choosers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class CHtmlFieldList {
public:
    CHtmlFieldList() = default;  // no field text
    explicit CHtmlFieldList(std::string field_text) : field_text_(std::move(field_text)) {}
    // The fields of a form's page, in page order, one "name:" line each (none when the form has no page).
    static CHtmlFieldList ForForm(std::string_view form_name);
    virtual ~CHtmlFieldList() = default;

    bool HasFieldText() const { return field_text_.has_value(); }

    // The next field line's name: from the start of the line that holds the next ":" up to that ":", blanks at
    // its start trimmed; the reading position moves to the end of that line. False (empty name) when there is
    // no field text or no further ":".
    bool GetNextFieldName(std::string& name);

    // From the start of the text: every field name trimmed at both ends that is not empty, appended. The
    // reading position does not move.
    void GetFieldNames(std::vector<std::string>& names) const;

protected:
    std::optional<std::string> field_text_;
    std::size_t position_ = 0;
};

}  // namespace foundation
