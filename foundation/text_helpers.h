// The scanners every data file is taken apart with: a line reader driven by a reading position, TAB-field
// readers, case-insensitive search and first/all-occurrence replacement.
//
// Texts are std::string values (bytes, ASCII case folding only). The reading scanners (lines, fields, searches
// without a length) stop at a text's first NUL byte, as its end; the replacements work on every byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace foundation {

// A reading position in a text. The text is not owned: it must outlive the cursor.
struct TextCursor {
    std::size_t position = 0;
    std::string_view text;

    TextCursor() = default;
    // The text ends at its first NUL: cut once here, so reading a line never rescans the whole text.
    explicit TextCursor(std::string_view t, std::size_t pos = 0) : position(pos), text(t.substr(0, t.find('\0'))) {}
    // A temporary string would die before the cursor.
    template <class S, std::enable_if_t<std::is_same_v<S, std::string>, int> = 0>
    TextCursor(S&&, std::size_t = 0) = delete;
};

// The longest part of a line that ReadNextLineToBuffer keeps (its buffer holds 10000 bytes: the line, CR, LF, NUL).
inline constexpr std::size_t kLineBufferSize = 10000;
inline constexpr std::size_t kMaxBufferedLineLength = kLineBufferSize - 3;

// Copies the characters up to the next CR, LF or the end into line, then steps over one CR and one LF if present.
// Accepts CR LF, CR and LF. False (and an empty line) once the cursor stands at the end.
bool ReadNextLine(TextCursor& cursor, std::string& line);

// The same reading; buffer gets at most 9997 characters of the line followed by CR LF. The rest of a longer line
// is skipped, so the next call reads the next line.
bool ReadNextLineToBuffer(TextCursor& cursor, std::string& buffer);

// Copies the characters from position up to the next TAB or the end into field, and sets position just past that
// TAB (on the end when there is none). False when position already stands at the end.
bool GetNextTabField(std::string& field, std::string_view text, std::size_t& position);

// Field n (from 0), where every single TAB, CR or LF ends one field; empty when the text has fewer fields.
std::string GetNthField(int n, std::string_view text);

// Appends value and one TAB: fields written this way are each ended by a TAB, the last one too.
void AppendTabField(std::string_view value, std::string& out);

// Where search first occurs in text, ASCII case ignored; npos when either is empty or it does not occur.
std::size_t FindStringNoCase(std::string_view text, std::string_view search);

// Where the pattern's bytes first occur in buffer, compared exactly (NULs included); npos when either is empty
// or it does not occur.
std::size_t FindBytes(std::string_view buffer, std::string_view pattern);

// Replaces the first exact occurrence of search in text by replacement. False (text unchanged) when search is
// empty or does not occur.
bool ReplaceFirstOccurrence(std::string& text, std::string_view replacement, std::string_view search);

// Replaces every exact occurrence of search in one left-to-right pass that resumes after each inserted
// replacement, so a replacement that holds the search string is never replaced again. An empty search string,
// or one equal to the replacement, leaves the text unchanged.
void ReplaceAllOccurrences(std::string& text, std::string_view search, std::string_view replacement);

// The text without the blanks (space, TAB, CR, LF) at its start and end.
std::string_view TrimBlanks(std::string_view text);

// Where search first occurs in text when ASCII case is ignored, blanks (space, TAB, CR, LF) in the text are
// skipped anywhere and spaces in search are skipped; the position of the text's byte that matched search's
// first character. npos when either is empty (or search holds only spaces) or it does not occur.
std::size_t FindStringLoose(std::string_view text, std::string_view search);

}  // namespace foundation
