/*
 * Fills "<!--KEY-->...<!--END-->" blocks in a template text and keeps the markers. Each start
 * marker is paired with the first end marker after it, and the span between them is replaced. The
 * search then resumes after that end marker.
 */
#include "foundation/comment_block.h"

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {
namespace {

constexpr std::string_view kEndMarker = "<!--END-->";

// Searches ignoring case from a given position. A start past the end gives npos instead of an
// out-of-range substr, and a hit is turned back into a position in the whole text.
std::size_t FindNoCaseFrom(std::string_view text, std::string_view search, std::size_t from) {
    if (from > text.size()) return std::string::npos;
    const std::size_t found = FindStringNoCase(text.substr(from), search);
    return found == std::string::npos ? found : from + found;
}

}  // namespace

std::string ReplaceCommentBlock(std::string text, std::string_view key, std::string_view value) {
    if (value.empty()) return text;
    const std::string start_marker = "<!--" + std::string(key) + "-->";
    // For COMPANYLOGO the value is an image address, so it is wrapped in an IMG tag.
    const std::string filling = platform::EqualsNoCase(key, "COMPANYLOGO")
                                    ? "<IMG src=\"" + std::string(value) + "\" border=0>"
                                    : std::string(value);
    std::size_t search_from = 0;
    for (;;) {
        const std::size_t start = FindNoCaseFrom(text, start_marker, search_from);
        if (start == std::string::npos) break;
        const std::size_t content = start + start_marker.size();
        const std::size_t end = FindNoCaseFrom(text, kEndMarker, content);
        // A start marker with no later end marker stops the loop, which leaves that block and
        // every later one unchanged.
        if (end == std::string::npos) break;
        text.replace(content, end - content, filling);
        // Resume after the end marker that closed this block: a value holding a start marker of its own
        // is not filled again.
        search_from = content + filling.size() + kEndMarker.size();
    }
    return text;
}

}  // namespace foundation
