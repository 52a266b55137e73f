// Reading the current values of a form page back into record text ("name: value" lines, CR LF ended).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// One line per field of the form, in page order, values decoded from HTML; none without "<form". Comments
// are skipped and fields without a name give no line.
// - inputs: the value attribute; an empty "creation_date" or "creation_time" gets today's date (mm/dd/yyyy)
//   or the time (hh:mm:ss) of the current clock, local time;
// - check boxes: the value when checked, else empty; radio buttons: the value of the checked one only;
// - text areas: their text, every line ended by CR LF between lines;
// - selects: the text of the selected option, empty when none is. A first option whose text holds "Select"
//   is a placeholder: chosen, it gives no line unless keep_placeholder is set.
std::optional<std::string> ExtractRecordFromFormHtml(std::string_view page, bool keep_placeholder);

}  // namespace foundation
