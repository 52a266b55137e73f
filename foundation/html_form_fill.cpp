// Setting form fields in a page's text.
#include "foundation/html_form_fill.h"

#include "foundation/html_escape.h"
#include "foundation/html_form_tags.h"
#include "foundation/html_scanners.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

// Where the tag's name attribute ends: the place for a new attribute right after it.
std::optional<std::size_t> AfterNameAttribute(std::string_view tag) {
    const auto attribute = FindTagAttribute(tag, "name");
    if (!attribute || !attribute->has_value) return std::nullopt;
    return attribute->end;
}

std::string InsertAt(std::string_view page, std::size_t at, std::string_view insert) {
    std::string result;
    result.reserve(page.size() + insert.size());
    result.append(page.substr(0, at));
    result.append(insert);
    result.append(page.substr(at));
    return result;
}

std::string ReplaceSpan(std::string_view page, std::size_t start, std::size_t end, std::string_view replacement) {
    std::string result;
    result.reserve(page.size() - (end - start) + replacement.size());
    result.append(page.substr(0, start));
    result.append(replacement);
    result.append(page.substr(end));
    return result;
}

std::optional<std::string> CheckChoice(std::string_view page, HtmlTagSpan first, std::string_view name,
                                       std::string_view value) {
    // The choice of that value among the inputs of the same name, from the first one on.
    for (std::optional<HtmlTagSpan> tag = first; tag; tag = FindNextTag(page, "<input", tag->end)) {
        const std::string_view text = tag->Text(page);
        if (!platform::EqualsNoCase(GetAttributeValue(text, "name"), name)) continue;
        const auto value_attribute = FindTagAttribute(text, "value");
        if (!value_attribute || !platform::EqualsNoCase(DecodeHtml(value_attribute->value), value)) continue;
        const auto after_name = AfterNameAttribute(text);
        if (!after_name) return std::nullopt;
        return InsertAt(page, tag->start + *after_name, " checked");
    }
    return std::nullopt;
}

std::optional<std::string> SelectOptionOf(std::string_view page, HtmlTagSpan open, std::string_view value) {
    const auto element = ReadSelectElement(page, open);
    if (!element) return std::nullopt;
    const SelectOption* chosen = nullptr;
    for (const auto& option : element->options) {
        const auto attribute = FindTagAttribute(page.substr(option.start, option.tag_end - option.start), "value");
        if (attribute && attribute->has_value && platform::EqualsNoCase(DecodeHtml(attribute->value), value)) {
            chosen = &option;
            break;
        }
    }
    for (std::size_t i = 0; !chosen && i < element->options.size(); ++i) {
        if (platform::EqualsNoCase(OptionText(page, element->options[i]), value)) chosen = &element->options[i];
    }
    for (std::size_t i = 0; !chosen && i < element->options.size(); ++i) {
        const auto& option = element->options[i];
        if (FindStringNoCase(page.substr(option.start, option.end - option.start), value) != std::string_view::npos)
            chosen = &option;
    }
    if (!chosen) return std::nullopt;
    const std::string escaped = EscapeHtml(value);
    return ReplaceSpan(page, chosen->start, chosen->end,
                       "<OPTION selected value=\"" + escaped + "\">" + escaped + "</OPTION>");
}

bool IsControl(unsigned char c) {
    return c < 32;
}

// Appends the line's characters to value: control characters and TAB dropped, a space after a space dropped.
void AppendFiltered(std::string_view line, std::string& value) {
    for (const char c : line) {
        if (IsControl(static_cast<unsigned char>(c))) continue;
        if (c == ' ' && !value.empty() && value.back() == ' ') continue;
        value += c;
    }
}

// A line starts a field when its first ":" comes before any space.
bool StartsField(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos || colon < space;
}

}  // namespace

std::optional<std::string> FindOptionContaining(std::string_view select, std::string_view search) {
    const auto close = FindNextTag(select, "</select", 0);
    for (const auto& option : ListSelectOptions(select, 0, close ? close->start : select.size())) {
        const std::string_view text = select.substr(option.start, option.end - option.start);
        if (FindStringNoCase(text, search) != std::string_view::npos) return std::string(text);
    }
    return std::nullopt;
}

std::optional<std::string> SetFormFieldValue(std::string_view page, std::string_view name, std::string_view value) {
    const auto found = FindTagNamed(page, name);
    if (!found) return std::nullopt;
    const std::string_view tag = found->Text(page);
    if (TagIs(tag, "<input")) {
        if (IsChoiceInput(tag)) return CheckChoice(page, *found, name, value);
        const auto after_name = AfterNameAttribute(tag);
        if (!after_name) return std::nullopt;
        return InsertAt(page, found->start + *after_name, " value=\"" + EscapeHtml(value) + "\"");
    }
    if (TagIs(tag, "<select")) return SelectOptionOf(page, *found, value);
    if (TagIs(tag, "<textarea")) return InsertAt(page, found->end, EscapeHtml(value));
    return std::nullopt;
}

std::optional<std::string> FillFormFromRecord(std::string_view page, std::string_view record) {
    if (record.empty()) return std::nullopt;
    std::string result(page);
    TextCursor cursor(record);
    std::string line;
    bool have_line = ReadNextLine(cursor, line);
    while (have_line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            have_line = ReadNextLine(cursor, line);
            continue;
        }
        const std::string name = line.substr(0, colon);
        std::size_t start = colon + 1;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        std::string value;
        AppendFiltered(std::string_view(line).substr(start), value);
        while ((have_line = ReadNextLine(cursor, line)) && !StartsField(line)) {
            value += "\r\n";
            AppendFiltered(line, value);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\n'))
            value.pop_back();
        std::size_t lead = 0;
        while (lead < value.size() && (value[lead] == '\r' || value[lead] == '\n')) ++lead;
        value.erase(0, lead);
        if (value.empty()) continue;
        if (auto filled = SetFormFieldValue(result, name, value)) result = std::move(*filled);
    }
    return result;
}

}  // namespace foundation
