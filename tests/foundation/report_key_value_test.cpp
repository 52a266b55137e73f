// The tolerant pair reader of definition files, fed hand-written and cut-short texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/report_key_value.h"

using namespace foundation;

namespace {

struct Pair {
    std::string key, value;
    bool operator==(const Pair&) const = default;
};

// Every pair up to the stop, and where the reader stopped.
std::vector<Pair> ReadPairs(std::string_view text, std::size_t& position) {
    std::vector<Pair> pairs;
    Pair pair;
    while (ReadReportKeyValue(text, position, pair.key, pair.value)) pairs.push_back(pair);
    EXPECT_EQ(pair.key, "");
    EXPECT_EQ(pair.value, "");
    return pairs;
}

TEST(ReportKeyValue, ReadsPairsUpToABlockMark) {
    struct Case {
        std::string text;
        std::vector<Pair> pairs;
        std::size_t stop;
    };
    const std::vector<Case> cases = {
        {"FORMAT=TABWO\r\n{\r\n", {{"FORMAT", "TABWO"}}, 14},
        {"format = TABWO\r\nX : COMMAW\r\n{", {{"FORMAT", "TABWO"}, {"X", "COMMAW"}}, 28},
        {"  fieldname   A b  \t\r\n)", {{"FIELDNAME", "A b"}}, 22},  // blanks alone join; trailing space goes
        {"A=:= x\nB=\ty\r\n}", {{"A", "x"}, {"B", "y"}}, 13},
        {"(FIELDNAME=x\r\n)", {{"(FIELDNAME", "x"}}, 14},  // "(" is no stop
        {"ONE\r\nTWO=2\r\n", {{"ONE\r\nTWO", "2"}}, 12},    // a line end does not end a key
        {"KEY=", {{"KEY", ""}}, 4},
        {"KEY", {}, 3},            // a key without a value ends the reading
        {"FIELDNAME=A", {{"FIELDNAME", "A"}}, 11},
        {"", {}, 0},
        {" \r\n\t", {}, 4},
        {"}", {}, 0},
        {std::string("A=1\r\n\0B=2\r\n", 11), {{"A", "1"}}, 5},  // a NUL ends the text
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        EXPECT_EQ(ReadPairs(c.text, position), c.pairs) << c.text;
        EXPECT_EQ(position, c.stop) << c.text;
        EXPECT_LE(position, c.text.size());
    }
}

TEST(ReportKeyValue, StaysOnTheStopMark) {
    const std::string text = "A=1\r\n{\r\n(\r\nB=2\r\n)\r\n}";
    std::size_t position = 0;
    std::string key, value;
    ASSERT_TRUE(ReadReportKeyValue(text, position, key, value));
    EXPECT_FALSE(ReadReportKeyValue(text, position, key, value));
    EXPECT_EQ(text[position], '{');
    EXPECT_FALSE(ReadReportKeyValue(text, position, key, value));
    EXPECT_EQ(text[position], '{');
    position = 1000;  // a position past the end is the end
    EXPECT_FALSE(ReadReportKeyValue(text, position, key, value));
    EXPECT_EQ(position, text.size());
}

}  // namespace
