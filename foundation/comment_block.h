// Template blocks: a company value fills the span between "<!--KEY-->" and "<!--END-->". The markers stay,
// so a template can be filled again later.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Fills every block of `key` (markers found ignoring ASCII case) with `value`; for "COMPANYLOGO" with an
// image tag of it. An empty value, or a start marker without an end marker, leaves the text as it is.
// The value is inserted as given: escaping for the page or script that holds the block is the caller's job.
std::string ReplaceCommentBlock(std::string text, std::string_view key, std::string_view value);

}  // namespace foundation
