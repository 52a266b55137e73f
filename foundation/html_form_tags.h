// Where the form scanners find a page's field tags, a select's options and the choice attributes in them.
// A tag runs from its "<" to the next ">". Tag and attribute names are compared ignoring ASCII case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

struct HtmlTagSpan {
    std::size_t start = 0;  // its "<"
    std::size_t end = 0;    // one past its ">"
    std::string_view Text(std::string_view page) const { return page.substr(start, end - start); }
};

// True when the tag text opens with element (such as "<input") followed by a blank, "/", ">" or the end.
bool TagIs(std::string_view tag, std::string_view element);

// The next tag at or after from that opens with element ("<input", "<select", ...); none when there is no
// such tag or it has no ">".
std::optional<HtmlTagSpan> FindNextTag(std::string_view page, std::string_view element, std::size_t from);

// Where the page's first "<form" starts; npos without one.
std::size_t FindFormStart(std::string_view page);

enum class FieldTagKind { Input, TextArea, Select };

struct FieldTag {
    FieldTagKind kind = FieldTagKind::Input;
    HtmlTagSpan span;
};

// Whichever of "<input", "<textarea" and "<select" comes first at or after from.
std::optional<FieldTag> FindNextFieldTag(std::string_view page, std::size_t from);

// The first element tag of the page (any "<" followed by a letter) whose name attribute equals name,
// ignoring ASCII case; none for an empty name.
std::optional<HtmlTagSpan> FindTagNamed(std::string_view page, std::string_view name, std::size_t from = 0);

// True when the tag's type attribute contains "checkbox" or "radio".
bool IsChoiceInput(std::string_view tag);

// True when the tag holds the attribute (such as "checked"), as an attribute and not inside a value.
bool HasAttribute(std::string_view tag, std::string_view name);

// Removes every attribute called name from the tag, each with the blanks before it. False when there was none.
bool RemoveAttribute(std::string& tag, std::string_view name);

struct SelectOption {
    std::size_t start = 0;     // its "<option"
    std::size_t tag_end = 0;   // one past the option tag's ">"
    std::size_t text_end = 0;  // the next "<" after the tag
    std::size_t end = 0;       // one past its "</option>", or at the next "<option" or "</select" without one
};

struct SelectElement {
    HtmlTagSpan open;       // the "<select ...>" tag
    std::size_t close = 0;  // its "</select"
    std::size_t end = 0;    // one past the ">" of "</select>"
    std::vector<SelectOption> options;
};

// The options of the text between from and to, each running to its "</option>", or without that end tag to
// the next "<option" or to.
std::vector<SelectOption> ListSelectOptions(std::string_view page, std::size_t from, std::size_t to);

// The select element whose "<select" tag is open; none without its "</select".
std::optional<SelectElement> ReadSelectElement(std::string_view page, HtmlTagSpan open);

// The option's text up to the next "<", entities decoded, blanks trimmed at both ends.
std::string OptionText(std::string_view page, const SelectOption& option);

}  // namespace foundation
