// Line, field, search and replacement scanners.
#include "foundation/text_helpers.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii_case.h"

namespace foundation {

namespace {

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text) {
    // Without a NUL the whole view is kept; with a NUL at index 0 the result is empty.
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Reads the line at the cursor: returns its span and moves the cursor past its line end.
bool NextLineSpan(TextCursor& cursor, std::string_view& line) {
    const std::string_view text = cursor.text;
    // A text ending in a line end yields no extra empty line: for "a\n" the second call finds
    // position 2 equal to the size.
    if (cursor.position >= text.size()) {
        line = {};
        return false;
    }
    // The line ends at its first CR or LF. Two memchr passes, the second only over the line: find_first_of
    // would call memchr on its two-byte set once for every byte of the text.
    const char* start = text.data() + cursor.position;
    std::size_t rest = text.size() - cursor.position;
    const void* lf = std::memchr(start, '\n', rest);
    // For "ab\r\ncd" at position 0, the LF is at 3, so line_length is 3. The CR at 2 gives end 2
    // and the line "ab". Both line-end bytes are then stepped over, leaving position 4.
    const std::size_t line_length = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : rest;
    // The CR search is bounded by line_length, so it never reads past the line it belongs to.
    const void* cr = std::memchr(start, '\r', line_length);
    const std::size_t end =
        cursor.position + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : line_length);
    line = text.substr(cursor.position, end - cursor.position);
    std::size_t next = end;
    // At most one CR followed by one LF is consumed. So LF CR counts as two line ends, and CR CR
    // LF leaves an empty line between them.
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    cursor.position = next;
    return true;
}

}  // namespace

// Returns false with an empty line once the cursor stands at the end of the text. The line is
// assigned on that path too, so it is always cleared.
bool ReadNextLine(TextCursor& cursor, std::string& line) {
    std::string_view span;
    const bool found = NextLineSpan(cursor, span);
    line.assign(span);
    return found;
}

bool ReadNextLineToBuffer(TextCursor& cursor, std::string& buffer) {
    std::string_view span;
    const bool found = NextLineSpan(cursor, span);
    buffer.clear();
    if (!found) return false;
    // The cursor has already passed the whole line, so the part cut off here is skipped, not read
    // by the next call.
    buffer.assign(span.substr(0, kMaxBufferedLineLength));
    // CR LF is added even to a cut line, so the buffer holds at most 9999 bytes.
    buffer += "\r\n";
    return true;
}

bool GetNextTabField(std::string& field, std::string_view text, std::size_t& position) {
    // The text is cut at the NUL before the position check, so a position beyond the NUL returns
    // false.
    text = UpToNul(text);
    if (position >= text.size()) {
        field.clear();
        return false;
    }
    const std::size_t tab = text.find('\t', position);
    if (tab == std::string_view::npos) {
        // Called repeatedly on "a\tb", this gives "a" (position 2), then "b" (position 3), then
        // false. After a trailing TAB, as in "a\t", no empty last field is returned.
        field.assign(text.substr(position));
        position = text.size();
    } else {
        field.assign(text.substr(position, tab - position));
        position = tab + 1;
    }
    return true;
}

std::string GetNthField(int n, std::string_view text) {
    text = UpToNul(text);
    std::size_t position = 0;
    for (int skipped = 0; skipped < n; ++skipped) {
        // Each skip jumps past one TAB, CR or LF, so CR LF counts as two separators. In "a\r\nb",
        // field 1 is empty and field 2 is "b". An n of 0 or less gives field 0.
        position = text.find_first_of("\t\r\n", position);
        if (position == std::string_view::npos) return {};
        ++position;
    }
    if (position > text.size()) return {};
    const std::size_t end = text.find_first_of("\t\r\n", position);
    // With no separator after it, the field runs to the end of the text.
    return std::string(text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position));
}

void AppendTabField(std::string_view value, std::string& out) {
    // AppendTabField("a") and then AppendTabField("b") give "a\tb\t". GetNextTabField reads that
    // back as "a" and "b", then false.
    out += value;
    out += '\t';
}

std::size_t FindStringNoCase(std::string_view text, std::string_view search) {
    text = UpToNul(text);
    search = UpToNul(search);
    // Empty inputs are ruled out here, because std::search would otherwise match an empty search
    // at position 0.
    if (text.empty() || search.empty()) return std::string_view::npos;
    // Both sides are lowered before comparing, so only ASCII letters fold. Every start position is
    // tried, in time text size times search size.
    const auto found = std::search(text.begin(), text.end(), search.begin(), search.end(),
                                   [](char a, char b) { return platform::AsciiLower(a) == platform::AsciiLower(b); });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// Unlike the other searches, neither input is cut at a NUL. An empty pattern gives npos here,
// where find would return 0.
std::size_t FindBytes(std::string_view buffer, std::string_view pattern) {
    if (buffer.empty() || pattern.empty()) return std::string_view::npos;
    return buffer.find(pattern);
}

// The replacement comes before the search here, the reverse of ReplaceAllOccurrences.
bool ReplaceFirstOccurrence(std::string& text, std::string_view replacement, std::string_view search) {
    if (search.empty()) return false;
    const std::size_t found = text.find(search);
    if (found == std::string::npos) return false;
    text.replace(found, search.size(), replacement);
    return true;
}

void ReplaceAllOccurrences(std::string& text, std::string_view search, std::string_view replacement) {
    // An empty search would match at every position without advancing, and the loop would never
    // end. Replacing a string by itself changes nothing.
    if (search.empty() || search == replacement) return;
    std::size_t found = text.find(search);
    if (found == std::string::npos) return;
    // The result is built in one pass into a new string, so the tail is not shifted again for each
    // match.
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    while (found != std::string::npos) {
        result.append(text, copied, found - copied);
        result += replacement;
        // The search resumes in the original text after the match, so inserted replacements are
        // never scanned. Text "aa" with "a" replaced by "aa" gives "aaaa".
        copied = found + search.size();
        found = text.find(search, copied);
    }
    // Copies the tail after the last match.
    result.append(text, copied);
    text = std::move(result);
}

namespace {

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
    return text;
}

std::size_t FindStringLoose(std::string_view text, std::string_view search) {
    std::string pattern;
    for (const char c : search) {
        // Only spaces are dropped from the search, and the rest is lowered once here.
        if (c != ' ') pattern += platform::AsciiLower(c);
    }
    // A search holding only spaces leaves the pattern empty, so it gives npos.
    if (text.empty() || pattern.empty()) return std::string_view::npos;
    for (std::size_t start = 0; start < text.size(); ++start) {
        // A match must start on a non-blank byte equal to the pattern's first character, so the
        // returned position never points at a blank.
        if (IsBlankByte(text[start]) || platform::AsciiLower(text[start]) != pattern[0]) continue;
        std::size_t t = start + 1;
        std::size_t p = 1;
        while (p < pattern.size()) {
            while (t < text.size() && IsBlankByte(text[t])) ++t;
            if (t >= text.size() || platform::AsciiLower(text[t]) != pattern[p]) break;
            ++t;
            ++p;
        }
        // A partial match moves on to the next start, so the search can take time text size times
        // pattern size.
        if (p == pattern.size()) return start;
    }
    return std::string_view::npos;
}

}  // namespace foundation
