// Filling a form page from a record: the page text is edited in place, tag by tag, never parsed into a tree.
// Every filled value is HTML-escaped, so a visitor's value cannot add markup or attributes to the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The first option of the select text (from "<option" through its "</option>", or without that end tag up to
// the next "<option" or "</select") whose text contains search, ASCII case ignored; none when no option does.
std::optional<std::string> FindOptionContaining(std::string_view select, std::string_view search);

// The page with the field called name (ASCII case ignored, the first tag of the page holding that name) set
// to value:
// - a check box or radio button: the input of that name whose value equals value (after decoding, case
//   ignored) gets " checked" after its name attribute;
// - any other input: ` value="..."` after its name attribute, an older value attribute staying behind it;
// - a select: the option whose value attribute equals value, else whose text does, else whose text contains
//   it, becomes `<OPTION selected value="...">...</OPTION>`;
// - a text area: the value goes in front of its text.
// None when the name is empty, no tag holds it, it names another tag, or no choice or option offers the value.
std::optional<std::string> SetFormFieldValue(std::string_view page, std::string_view name, std::string_view value);

// A copy of the page with every field of the record text ("name: value" lines) set; a field the page lacks or
// a value it does not offer leaves that field as it was. None when the record is empty.
//
// A line whose first ":" comes before any space starts a field; other lines continue the value before them
// and join it with CR LF. Control characters and TAB are dropped, and so is a space after a space.
std::optional<std::string> FillFormFromRecord(std::string_view page, std::string_view record);

}  // namespace foundation
