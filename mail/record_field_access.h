// Field access on record texts for the mail library until the record text class is merged: one field line
// "Name: value" per field, names compared ignoring ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace mail {

std::string RecordFieldValue(std::string_view record_text, std::string_view name);

}  // namespace mail
