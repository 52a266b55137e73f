// Line and field readers, search and replacement, against the texts the data files really hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_helpers.h"

using namespace foundation;

namespace {

// Collects lines until ReadNextLine reports false, and checks that the final false call clears the
// line.
std::vector<std::string> AllLines(std::string_view text) {
    TextCursor cursor(text);
    std::vector<std::string> lines;
    std::string line;
    while (ReadNextLine(cursor, line)) lines.push_back(line);
    EXPECT_EQ(line, "");
    return lines;
}

TEST(ReadNextLine, AcceptsEveryLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CRLF counts as one line end, and a lone CR or LF as one each. A final line end adds no empty
    // line.
    const std::vector<Case> cases = {
        {"one\r\n\r\nlast", {"one", "", "last"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n", {"a"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
        {"\r\n", {""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllLines(std::string_view(c.text.data(), c.text.size())), c.lines) << c.text;
    }
    const std::string with_nul("a\0b", 3);
    EXPECT_EQ(AllLines(with_nul), std::vector<std::string>{"a"});
    // The text ends at its first NUL, wherever the cursor starts.
    const std::string nul_then_lines("x\r\ny\0z\r\nw", 9);
    EXPECT_EQ(AllLines(nul_then_lines), (std::vector<std::string>{"x", "y"}));
    // The text ends at its first NUL even when the cursor starts past it, so reading from position
    // 5 fails and clears the line.
    TextCursor beyond(nul_then_lines, 5);  // on the "z" after the NUL
    std::string line = "stale";
    EXPECT_FALSE(ReadNextLine(beyond, line));
    EXPECT_EQ(line, "");
}

TEST(ReadNextLine, StaysFalseAtTheEnd) {
    TextCursor cursor("x");
    std::string line;
    EXPECT_TRUE(ReadNextLine(cursor, line));
    EXPECT_FALSE(ReadNextLine(cursor, line));
    EXPECT_FALSE(ReadNextLine(cursor, line));
    // Repeated failed reads leave the cursor at the end.
    EXPECT_EQ(cursor.position, 1u);
}

TEST(ReadNextLineToBuffer, CutsALongLineAndSkipsTheRest) {
    const std::string text = std::string(20000, 'x') + "\r\nnext";
    TextCursor cursor(text);
    std::string buffer;
    ASSERT_TRUE(ReadNextLineToBuffer(cursor, buffer));
    // A line longer than 9997 bytes is cut to 9997 plus CRLF, and the rest up to its line end is
    // skipped. The next call then starts on "next", whose missing line end is also written as
    // CRLF.
    EXPECT_EQ(buffer, std::string(9997, 'x') + "\r\n");
    ASSERT_TRUE(ReadNextLineToBuffer(cursor, buffer));
    EXPECT_EQ(buffer, "next\r\n");
    EXPECT_FALSE(ReadNextLineToBuffer(cursor, buffer));
    EXPECT_EQ(buffer, "");
}

TEST(ReadNextLineToBuffer, KeepsALineOfExactlyTheLimit) {
    const std::string text = std::string(9997, 'y') + "\n" + std::string(9998, 'z');
    TextCursor cursor(text);
    std::string buffer;
    ASSERT_TRUE(ReadNextLineToBuffer(cursor, buffer));
    // 9997 bytes plus CRLF make 9999. The following 9998-byte line loses one byte and gains CRLF.
    EXPECT_EQ(buffer.size(), 9999u);
    ASSERT_TRUE(ReadNextLineToBuffer(cursor, buffer));
    EXPECT_EQ(buffer, std::string(9997, 'z') + "\r\n");
    EXPECT_FALSE(ReadNextLineToBuffer(cursor, buffer));
}

TEST(GetNthField, EveryTabCrAndLfEndsAField) {
    struct Case {
        std::string text;
        int n;
        std::string field;
    };
    // Every TAB, CR or LF ends a field, so "a\r\nb" has fields "a", "" and "b". A number past the
    // last field yields the empty string.
    const std::vector<Case> cases = {
        {"a\r\nb", 0, "a"},    {"a\r\nb", 1, ""},    {"a\r\nb", 2, "b"},   {"a\r\nb", 5, ""},
        {"x\ty\tz\t", 2, "z"}, {"x\ty\tz\t", 3, ""}, {"x\ty\tz\t", 4, ""}, {"", 0, ""},
        {"\tb", 0, ""},        {"only", 0, "only"},  {"only", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetNthField(c.n, c.text), c.field) << "n=" << c.n << " in " << c.text;
    }
}

TEST(GetNextTabField, ReadsEachFieldThenStops) {
    // A trailing TAB adds no empty field: both texts give two fields and leave the position at the
    // end.
    for (const std::string text : {"x\ty\t", "x\ty"}) {
        std::size_t position = 0;
        std::string field;
        ASSERT_TRUE(GetNextTabField(field, text, position));
        EXPECT_EQ(field, "x");
        ASSERT_TRUE(GetNextTabField(field, text, position));
        EXPECT_EQ(field, "y");
        EXPECT_EQ(position, text.size());
        EXPECT_FALSE(GetNextTabField(field, text, position)) << text;
    }
    // An empty field between two TABs is still a field.
    std::size_t position = 0;
    std::string field;
    const std::string text = "a\t\tb";
    std::vector<std::string> fields;
    while (GetNextTabField(field, text, position)) fields.push_back(field);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "", "b"}));
}

TEST(AppendTabField, EndsEveryFieldWithATab) {
    std::string line;
    AppendTabField("a", line);
    AppendTabField("", line);
    AppendTabField("c", line);
    // Every field ends in TAB, the empty and the last one too, so the line reads back with
    // GetNextTabField as "a", "" and "c".
    EXPECT_EQ(line, "a\t\tc\t");
}

TEST(FindStringNoCase, FoldsAsciiLettersOnly) {
    const auto npos = std::string_view::npos;
    // An empty pattern finds nothing. Only ASCII letters fold, so É and é differ, and the search
    // stops at the first NUL.
    EXPECT_EQ(FindStringNoCase("a <INPUT", "<input"), 2u);
    EXPECT_EQ(FindStringNoCase("a <INPUT", ""), npos);
    EXPECT_EQ(FindStringNoCase("", "a"), npos);
    EXPECT_EQ(FindStringNoCase("\xC3\x89", "\xC3\xA9"), npos);  // É against é
    EXPECT_EQ(FindStringNoCase("caf\xC3\xA9", "\xC3\xA9"), 3u);
    EXPECT_EQ(FindStringNoCase("abc", "abcd"), npos);
    EXPECT_EQ(FindStringNoCase(std::string("a\0TYPE", 6), "type"), npos);  // beyond the NUL
}

TEST(FindBytes, MatchesExactlyAndOnlyInside) {
    const std::string buffer("a\0bc\0d", 6);
    const auto npos = std::string_view::npos;
    // Bytes are compared exactly, NULs included. The match must lie wholly inside the buffer, as
    // the view cut to five bytes shows.
    EXPECT_EQ(FindBytes(buffer, std::string("c\0d", 3)), 3u);
    EXPECT_EQ(FindBytes(buffer, "C"), npos);
    EXPECT_EQ(FindBytes(buffer, ""), npos);
    EXPECT_EQ(FindBytes("", "a"), npos);
    EXPECT_EQ(FindBytes(std::string_view(buffer).substr(0, 5), std::string("c\0d", 3)), npos);
}

TEST(ReplaceFirstOccurrence, ReplacesOnlyTheFirstExactMatch) {
    // The arguments are text, replacement, search. The lowercase "b" at the end becomes "+", while
    // "B" stays because matching is exact.
    std::string text = "a-B-b";
    EXPECT_TRUE(ReplaceFirstOccurrence(text, "+", "b"));
    EXPECT_EQ(text, "a-B-+");
    EXPECT_FALSE(ReplaceFirstOccurrence(text, "+", "x"));
    EXPECT_EQ(text, "a-B-+");
    // An absent or empty search string changes nothing and returns false.
    EXPECT_FALSE(ReplaceFirstOccurrence(text, "+", ""));
    EXPECT_EQ(text, "a-B-+");
}

TEST(ReplaceAllOccurrences, OnePassNeverLoops) {
    struct Case {
        std::string text, search, replacement, result;
    };
    // One left-to-right pass resumes after each inserted replacement, so a replacement holding the
    // search string cannot loop, and "aaa" with "aa" gives "ba". An empty search string leaves the
    // text alone.
    const std::vector<Case> cases = {
        {"a-b-c", "-", "--", "a--b--c"},  // the replacement holds the search string
        {"a-b-c", "-", "-", "a-b-c"},
        {"xx", "x", "", ""},
        {"[name] and [name]", "[name]", "Ann", "Ann and Ann"},
        {"aaa", "aa", "b", "ba"},  // left to right, no overlaps
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"", "a", "b", ""},
        {"%%", "%", "%%%", "%%%%%%"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAllOccurrences(text, c.search, c.replacement);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.search << " / " << c.replacement;
    }
}

}  // namespace
