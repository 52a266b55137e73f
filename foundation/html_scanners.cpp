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

std::string GetAttributeValue(std::string_view tag, std::string_view name) {
    const std::size_t nul = tag.find('\0');
    if (nul != std::string_view::npos) tag = tag.substr(0, nul);
    if (name.empty()) return {};
    const std::size_t n = tag.size();
    std::size_t i = 0;
    if (i < n && tag[i] == '<') {  // step over the element name
        ++i;
        while (i < n && !IsBlank(tag[i]) && tag[i] != '>') ++i;
    }
    // Walk attribute by attribute, so names inside quoted values or inside longer names never match.
    while (i < n) {
        while (i < n && (IsBlank(tag[i]) || tag[i] == '/')) ++i;
        if (i >= n || tag[i] == '>') break;
        const std::size_t name_start = i;
        while (i < n && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '>') ++i;
        const std::string_view attribute = tag.substr(name_start, i - name_start);
        const std::size_t after_name = SkipBlanks(tag, i);
        if (after_name >= n || tag[after_name] != '=') continue;
        std::size_t v = SkipBlanks(tag, after_name + 1);
        std::string_view value;
        if (v < n && (tag[v] == '"' || tag[v] == '\'')) {
            const std::size_t close = tag.find(tag[v], v + 1);
            const std::size_t end = close == std::string_view::npos ? n : close;
            value = tag.substr(v + 1, end - v - 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            const std::size_t start = v;
            while (v < n && !IsBlank(tag[v]) && tag[v] != '>') ++v;
            value = tag.substr(start, v - start);
            i = v;
        }
        if (platform::EqualsNoCase(attribute, name)) return std::string(value);
    }
    return {};
}

void RemoveHtmlComments(std::string& text) {
    std::size_t open = text.find("<!-");
    if (open == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    while (open != std::string::npos) {
        const std::size_t close = text.find("->", open + 3);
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
            from = close + 1;
            continue;
        }
        text.erase(start, close + 1 - start);
        // The join may form a new "<input" that starts a little before the cut.
        from = start >= kOpen.size() - 1 ? start - (kOpen.size() - 1) : 0;
    }
}

}  // namespace foundation
