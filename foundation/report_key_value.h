// The tolerant key and value reader of the report and export definition files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// Reads the next "KEY=value" pair at position and moves past it. The key ends at a blank, TAB, ":" or "=" and
// is upper-cased (ASCII); any run of blanks, TABs, ":" and "=" joins it to the value, which runs to the line
// end without its trailing white space. False, with key and value empty, when position stands (after white
// space) on ")", "{" or "}", which it is left on, or when the text ends before a value; a NUL ends the text.
// Never reads past the end.
bool ReadReportKeyValue(std::string_view text, std::size_t& position, std::string& key, std::string& value);

// Moves position past blanks, TABs, CRs and LFs, stopping at the end of the text.
void SkipReportWhiteSpace(std::string_view text, std::size_t& position);

}  // namespace foundation
