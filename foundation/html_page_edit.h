// The page conversions of publishing and form maintenance: a tag's attribute, a select's options, a page
// trimmed to its form. Values put into a page are HTML-escaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The tag with the attribute called name (every occurrence, as an attribute) removed, its final ">" and trailing
// blanks dropped, and ` name="value">` appended, the value escaped.
std::string SetHtmlTagAttribute(std::string_view tag, std::string_view name, std::string_view value);

// The options written for a list of items, each ended by a TAB or a line end: a "Select" placeholder, then
// one option per non-empty item, escaped, each as "\t<option>...</option>\r\n".
std::string BuildSelectOptions(std::string_view list);

// The page without its HTML comments, every select after "<form" called select_name (ASCII case ignored)
// holding CR LF and the options of the list; none without "<form". A select without "</select" ends the work.
std::optional<std::string> ReplaceSelectOptions(std::string_view page, std::string_view select_name,
                                                std::string_view list);

// ReplaceSelectOptions on the page file, written back whole: 1, or 0 when the file cannot be read or written
// or has no "<form" (the file is then left as it was).
int ReplaceSelectOptionsInFile(std::string_view page_path, std::string_view select_name, std::string_view list);

// With form_only, only the form: the text from "<form" up to its "</form" in a page of its own; a page without
// "<form" stays whole. Then without submit, reset and file inputs.
std::string TrimFormPageText(bool form_only, std::string_view page);

// TrimFormPageText on the page file, written back whole. False when it cannot be read or written.
bool TrimFormPageFile(bool form_only, std::string_view page_path);

// TrimFormPageFile of the page file, trimmed to the form when the form named by the file name up to its first
// point shows only its form; a form the catalogue does not know keeps its whole page.
bool TrimFormPage(std::string_view page_path, std::string_view file_name);

}  // namespace foundation
