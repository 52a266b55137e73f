// The values the access rules read from a record text: its owner, branch and department.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// The system field that holds the user a record is assigned to.
inline constexpr std::string_view kFileOwnerField = "XYZ99_file_owner";

// The value of the record text's first line that opens with the field name and a colon (ASCII case ignored),
// up to the line's end, blanks trimmed; empty when there is none. A label quoted inside another value never
// counts.
std::string RecordFieldValue(std::string_view record_text, std::string_view field_name);

}  // namespace reports
