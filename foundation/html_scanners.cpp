// HTML attribute, comment and input scanners.
#include "foundation/html_scanners.h"

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

}  // namespace

std::vector<TagAttribute> ScanTagAttributes(std::string_view tag) {
    std::vector<TagAttribute> attributes;
    const std::size_t n = tag.size();
    std::size_t i = 0;
    // The element name is stepped over only when the text opens with "<", so bare attribute text
    // such as `type='submit'` is scanned from its first byte.
    if (i < n && tag[i] == '<') {  // step over the element name
        ++i;
        while (i < n && !IsBlank(tag[i]) && tag[i] != '>') ++i;
    }
    // Walk attribute by attribute, so names inside quoted values or inside longer names never match.
    while (i < n) {
        while (i < n && (IsBlank(tag[i]) || tag[i] == '/')) ++i;
        if (i >= n || tag[i] == '>') break;
        TagAttribute attribute;
        attribute.start = i;
        while (i < n && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
        // After the skip loop, a name of zero length can only begin at "=". Stepping over that
        // byte keeps the walk moving instead of looping.
        if (i == attribute.start) {  // a stray "=" where a name should be
            ++i;
            continue;
        }
        attribute.name_end = i;
        attribute.name = tag.substr(attribute.start, i - attribute.start);
        // An attribute without "=" keeps an empty value and ends at its name.
        attribute.value_start = attribute.value_end = attribute.end = i;
        const std::size_t after_name = SkipBlanks(tag, i);
        if (after_name < n && tag[after_name] == '=') {
            attribute.has_value = true;
            std::size_t v = SkipBlanks(tag, after_name + 1);
            // For example, in `<input type = "text" checked>`, type has name_end 11, the "=" at
            // 12, the quote at 14, value_start 15, value_end 19 and end 20, while checked gets
            // has_value false. A quote with no match runs the value to the text's end.
            if (v < n && (tag[v] == '"' || tag[v] == '\'')) {
                const std::size_t close = tag.find(tag[v], v + 1);
                attribute.value_start = v + 1;
                attribute.value_end = close == std::string_view::npos ? n : close;
                i = close == std::string_view::npos ? n : close + 1;
            } else {
                attribute.value_start = v;
                while (v < n && !IsBlank(tag[v]) && tag[v] != '>') ++v;
                attribute.value_end = v;
                i = v;
            }
            attribute.end = i;
            attribute.value = tag.substr(attribute.value_start, attribute.value_end - attribute.value_start);
        }
        attributes.push_back(attribute);
    }
    return attributes;
}

std::optional<TagAttribute> FindTagAttribute(std::string_view tag, std::string_view name) {
    for (const auto& attribute : ScanTagAttributes(tag)) {
        if (platform::EqualsNoCase(attribute.name, name)) return attribute;
    }
    return std::nullopt;
}

std::string GetAttributeValue(std::string_view tag, std::string_view name) {
    // Text after an embedded NUL is ignored.
    const std::size_t nul = tag.find('\0');
    if (nul != std::string_view::npos) tag = tag.substr(0, nul);
    if (name.empty()) return {};
    for (const auto& attribute : ScanTagAttributes(tag)) {
        // Only attributes followed by "=" count here, unlike FindTagAttribute, so a bare `type`
        // gives the same empty result as an absent one.
        if (attribute.has_value && platform::EqualsNoCase(attribute.name, name)) return std::string(attribute.value);
    }
    return {};
}

void RemoveHtmlComments(std::string& text) {
    // The markers use a single dash, so "<!- x ->" is removed as well. The close is looked for
    // from three bytes past the open, so the dash of "<!-" cannot also serve as the close.
    std::size_t open = text.find("<!-");
    if (open == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    while (open != std::string::npos) {
        const std::size_t close = text.find("->", open + 3);
        // An unclosed comment stops the loop, and the final append then keeps it and everything
        // after it.
        if (close == std::string::npos) break;
        result.append(text, copied, open - copied);
        copied = close + 2;
        open = text.find("<!-", copied);
    }
    result.append(text, copied);
    text = std::move(result);
}

void RemoveSubmitResetFileInputs(std::string& text) {
    static constexpr std::string_view kOpen = "<input";
    std::size_t from = 0;
    for (;;) {
        const std::size_t relative = FindStringNoCase(std::string_view(text).substr(from), kOpen);
        if (relative == std::string_view::npos) return;
        const std::size_t start = from + relative;
        const std::size_t close = text.find('>', start);
        if (close == std::string::npos) return;
        const std::string_view tag = std::string_view(text).substr(start, close + 1 - start);
        const std::string type = GetAttributeValue(tag, "type");
        const bool remove = FindStringNoCase(type, "submit") != std::string_view::npos ||
                            FindStringNoCase(type, "reset") != std::string_view::npos ||
                            FindStringNoCase(type, "file") != std::string_view::npos;
        if (!remove) {
            // A kept tag is passed over whole, so the scan resumes after its ">".
            from = close + 1;
            continue;
        }
        text.erase(start, close + 1 - start);
        // The join may form a new "<input" that starts a little before the cut.
        from = start >= kOpen.size() - 1 ? start - (kOpen.size() - 1) : 0;
    }
}

}  // namespace foundation
