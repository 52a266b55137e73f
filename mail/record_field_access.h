// Field access on record texts for the mail library until the record text class is merged: one field line
// "Name: value" per field, names compared ignoring ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The trimmed value of the first line whose name (before its first colon) is `name`; empty when none.
std::string RecordFieldValue(std::string_view record_text, std::string_view name);
// Replaces the field's line by "name: value" and its line end; false (text unchanged) when the field is absent.
bool ReplaceRecordField(std::string& record_text, std::string_view name, std::string_view value);
// Replaces the field, or appends "name: value" and CR LF (after a line end of its own when the text lacks one).
void SetRecordField(std::string& record_text, std::string_view name, std::string_view value);
// Removes the field's line with its line end.
void RemoveRecordField(std::string& record_text, std::string_view name);

}  // namespace mail
