// Tag, option and choice-attribute scanners shared by the form scanning and filling.
#include "foundation/html_form_tags.h"

#include <cctype>

#include "foundation/html_escape.h"
#include "foundation/html_scanners.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The next "<" at or after from that opens element, ignoring case and with the element's name ending there.
std::size_t FindElementOpen(std::string_view page, std::string_view element, std::size_t from) {
    // Each hit of the element text is checked with TagIs, so a longer name is passed over. For
    // example, for "<option" in "<options><option>", the hit at 0 fails because 's' follows, the
    // search resumes at 1, and the tag at 9 is returned.
    while (from < page.size()) {
        const std::size_t found = FindStringNoCase(page.substr(from), element);
        if (found == std::string_view::npos) return std::string_view::npos;
        const std::size_t at = from + found;
        if (TagIs(page.substr(at), element)) return at;
        // Resuming one byte past the rejected hit, not past its length, keeps an overlapping later
        // match within reach.
        from = at + 1;
    }
    return std::string_view::npos;
}

}  // namespace

// A text that is exactly the element counts, so a page ending in "<input" still matches. Checking
// the next byte keeps "<inputs" from matching "<input".
bool TagIs(std::string_view tag, std::string_view element) {
    if (!StartsWithNoCase(tag, element)) return false;
    if (tag.size() == element.size()) return true;
    const char next = tag[element.size()];
    return IsBlank(next) || next == '>' || next == '/';
}

std::optional<HtmlTagSpan> FindNextTag(std::string_view page, std::string_view element, std::size_t from) {
    const std::size_t start = FindElementOpen(page, element, from);
    if (start == std::string_view::npos) return std::nullopt;
    // The span ends at the first ">" after the opening, even when that ">" lies inside a quoted
    // attribute value.
    const std::size_t close = page.find('>', start);
    if (close == std::string_view::npos) return std::nullopt;
    return HtmlTagSpan{start, close + 1};
}

std::size_t FindFormStart(std::string_view page) {
    return FindStringNoCase(page, "<form");
}

std::optional<FieldTag> FindNextFieldTag(std::string_view page, std::size_t from) {
    static constexpr struct {
        std::string_view element;
        FieldTagKind kind;
    } kFields[] = {
        {"<input", FieldTagKind::Input}, {"<textarea", FieldTagKind::TextArea}, {"<select", FieldTagKind::Select}};
    // Every "<" is tried against the three names. The first field tag in page order wins, whatever
    // the table order. A matching tag with no ">" after it ends the search with none.
    for (std::size_t at = page.find('<', from); at != std::string_view::npos; at = page.find('<', at + 1)) {
        for (const auto& field : kFields) {
            if (!TagIs(page.substr(at), field.element)) continue;
            const std::size_t close = page.find('>', at);
            if (close == std::string_view::npos) return std::nullopt;
            return FieldTag{field.kind, HtmlTagSpan{at, close + 1}};
        }
    }
    return std::nullopt;
}

std::optional<HtmlTagSpan> FindTagNamed(std::string_view page, std::string_view name, std::size_t from) {
    if (name.empty()) return std::nullopt;
    for (std::size_t at = page.find('<', from); at != std::string_view::npos; at = page.find('<', at + 1)) {
        // Only a "<" followed by a letter is tried, so end tags and "<!" markup are passed over. A
        // tag without a later ">" ends the search.
        if (at + 1 >= page.size() || !std::isalpha(static_cast<unsigned char>(page[at + 1]))) continue;
        const std::size_t close = page.find('>', at);
        if (close == std::string_view::npos) return std::nullopt;
        const HtmlTagSpan span{at, close + 1};
        const auto attribute = FindTagAttribute(span.Text(page), "name");
        // The name attribute must carry a value, so a bare `name` with no "=" never matches.
        if (attribute && attribute->has_value && platform::EqualsNoCase(attribute->value, name)) return span;
    }
    return std::nullopt;
}

bool IsChoiceInput(std::string_view tag) {
    const std::string type = GetAttributeValue(tag, "type");
    // Both are substring tests with case ignored, so a type of "RADIO" counts as well.
    return FindStringNoCase(type, "checkbox") != std::string_view::npos ||
           FindStringNoCase(type, "radio") != std::string_view::npos;
}

bool HasAttribute(std::string_view tag, std::string_view name) {
    return FindTagAttribute(tag, name).has_value();
}

bool RemoveAttribute(std::string& tag, std::string_view name) {
    bool removed = false;
    // Each pass rescans the shortened tag, so repeated attributes all go. Blanks before an
    // attribute go with it. For example, removing "checked" from `<input a checked>` finds the
    // start at 9, steps back to the blank at 8, and erases up to 16, leaving `<input a>`.
    for (;;) {
        const auto attribute = FindTagAttribute(tag, name);
        if (!attribute) return removed;
        std::size_t start = attribute->start;
        while (start > 0 && IsBlank(tag[start - 1])) --start;
        tag.erase(start, attribute->end - start);
        removed = true;
    }
}

std::vector<SelectOption> ListSelectOptions(std::string_view page, std::size_t from, std::size_t to) {
    std::vector<SelectOption> options;
    // Cutting the page at to keeps option scans inside the select, while offsets still count from
    // the page's start.
    const std::string_view region = page.substr(0, to);
    std::size_t start = FindElementOpen(region, "<option", from);
    while (start != std::string_view::npos) {
        const std::size_t close = region.find('>', start);
        if (close == std::string_view::npos) break;
        SelectOption option;
        option.start = start;
        option.tag_end = close + 1;
        // The text stops at the first "<" after the option tag, so markup inside an option cuts
        // its text short. Without any later "<", the text runs to to.
        option.text_end = region.find('<', option.tag_end);
        if (option.text_end == std::string_view::npos) option.text_end = to;
        const std::size_t next = FindElementOpen(region, "<option", option.tag_end);
        const std::size_t limit = next == std::string_view::npos ? to : next;
        // The end tag is looked for only before the next option, so an option missing "</option>"
        // ends where the next one starts and never takes a later option's end tag. A found end tag
        // with no ">" after it also falls back to that limit.
        const std::size_t end_tag = FindElementOpen(region.substr(0, limit), "</option", option.tag_end);
        const std::size_t end_close = end_tag == std::string_view::npos ? end_tag : region.find('>', end_tag);
        option.end = end_close == std::string_view::npos ? limit : end_close + 1;
        options.push_back(option);
        start = next;
    }
    return options;
}

std::optional<SelectElement> ReadSelectElement(std::string_view page, HtmlTagSpan open) {
    // The first "</select" after the open tag closes it, so nested selects are not tracked.
    // Without a ">" after that close, the element runs to the page's end.
    const std::size_t close = FindElementOpen(page, "</select", open.end);
    if (close == std::string_view::npos) return std::nullopt;
    const std::size_t close_end = page.find('>', close);
    SelectElement element;
    element.open = open;
    element.close = close;
    element.end = close_end == std::string_view::npos ? page.size() : close_end + 1;
    element.options = ListSelectOptions(page, open.end, close);
    return element;
}

std::string OptionText(std::string_view page, const SelectOption& option) {
    return std::string(TrimBlanks(DecodeHtml(page.substr(option.tag_end, option.text_end - option.tag_end))));
}

}  // namespace foundation
