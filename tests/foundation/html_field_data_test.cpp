// Field lines of stored submissions: reading as the stores hand them back, and editing one field without
// disturbing its neighbours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_field_data.h"

using namespace foundation;

namespace {

// Names match ignoring case but must otherwise be exact. Values are trimmed, blank runs collapse,
// and control bytes other than TAB are dropped from the first line. Lines may end in CR LF, LF or
// CR, the first matching line wins, and a missing field clears the value.
TEST(RecordFieldValue, ReadsValuesAsStored) {
    struct Case {
        std::string text, name;
        bool found;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"Name: Ann  Lee\r\nCity:Boston\r\n", "Name", true, "Ann Lee"},  // blank runs collapse
        {"Name: Ann  Lee\r\nCity:Boston\r\n", "CITY", true, "Boston"},
        {"Name: Ann  Lee\r\nCity:Boston\r\n", "Name ", false, ""},  // the name part is not trimmed
        {"Name : Ann\r\n", "Name", false, ""},
        // Continuations join without a separator; an empty line does not end the value, a field line does.
        {"Comments: first\r\nsecond part\r\n\r\nthird\r\nAge: 4\r\n", "Comments", true, "firstsecond partthird"},
        {"Comments: first\r\nsecond part\r\n\r\nthird\r\nAge: 4\r\n", "Age", true, "4"},
        // A blank before the first colon makes a continuation; none makes the next field.
        {"Comments: a\r\nsee here: x\r\nnote: see: x\r\n", "Comments", true, "asee here: x"},
        {"Title: \t  Mr  \r\n", "Title", true, "Mr"},
        {"Name: Ann\tLee\r\n", "Name", true, "Ann\tLee"},
        {"Name: Jos\xC3\xA9\r\n", "Name", true, "Jos\xC3\xA9"},  // bytes beyond ASCII are kept
        {"Name: a\x01" "b\x7F" "c\r\n", "Name", true, "ab\x7F" "c"},  // control bytes go, DEL stays
        {"Note: a\r\n\tb\r\n", "Note", true, "ab"},                // TABs go on continuation lines
        {"Name: Ann\nCity: Boston\n", "City", true, "Boston"},       // LF-only lines
        {"Name: Ann\rCity: Boston\r", "Name", true, "Ann"},          // CR-only lines
        {"preamble line\r\nName: Ann\r\n", "Name", true, "Ann"},
        {"Name: Ann", "Name", true, "Ann"},  // no final line end
        {"Name:\r\nCity: X\r\n", "Name", true, ""},
        {"Name: first\r\nName: second\r\n", "name", true, "first"},
        {std::string("Name: Ann\0City: X\r\n", 20), "City", false, ""},  // a NUL ends the text
        {"", "Name", false, ""},
    };
    for (const auto& c : cases) {
        CHtmlFieldData data(c.text);
        std::string value = "stale";
        EXPECT_EQ(data.GetFieldValue(c.name, value), c.found) << c.text << " / " << c.name;
        EXPECT_EQ(value, c.value) << c.text << " / " << c.name;
    }
}

// Default-constructed data has no text, so each read fails and clears its output. GetFieldValues
// still succeeds and gives one empty value per name.
TEST(RecordFieldValue, NullTextHasNoFields) {
    CHtmlFieldData data;
    std::string value = "stale";
    EXPECT_FALSE(data.GetFieldValue("Name", value));
    EXPECT_EQ(value, "");
    std::string name;
    std::size_t position = 0;
    EXPECT_FALSE(data.GetNextField(name, value, position));
    std::string line;
    EXPECT_FALSE(data.GetLine(line, position));
    EXPECT_EQ(data.FindFieldLine("Name"), std::string::npos);
    std::vector<std::string> values;
    EXPECT_TRUE(data.GetFieldValues({"Name", "City"}, values));
    EXPECT_EQ(values, (std::vector<std::string>{"", ""}));
}

// Unlike GetFieldValue, GetNextField drops TABs from the first line as well. Lines before the
// first field are skipped, and a line with no colon joins the open field.
TEST(RecordNextField, WalksFieldsInOrder) {
    struct Field {
        std::string name, value;
    };
    struct Case {
        std::string text;
        std::vector<Field> fields;
    };
    const std::vector<Case> cases = {
        {"A: 1\r\nB: 2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"Name: Ann\tLee\r\n", {{"Name", "AnnLee"}}},  // TABs dropped on the first line too
        {"Name: Jos\xC3\xA9\r\n", {{"Name", "Jos\xC3\xA9"}}},
        {"junk\r\nA : 1\r\nmore\r\nB:2\n", {{"A ", "1more"}, {"B", "2"}}},  // name part not trimmed
        {"Comments: a\r\nsee here: x\r\nnote: see: x\r\n", {{"Comments", "asee here: x"}, {"note", "see: x"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        CHtmlFieldData data(c.text);
        std::size_t position = 0;
        std::string name, value;
        for (const auto& field : c.fields) {
            ASSERT_TRUE(data.GetNextField(name, value, position)) << c.text;
            EXPECT_EQ(name, field.name) << c.text;
            EXPECT_EQ(value, field.value) << c.text;
        }
        // Once the last field has been passed, further calls keep returning false.
        EXPECT_FALSE(data.GetNextField(name, value, position)) << c.text;
        EXPECT_FALSE(data.GetNextField(name, value, position)) << c.text;
    }
}

// The position moves past the field and its continuation to the next field line: 6 bytes for "A:
// 1\r\n" plus 6 for "cont\r\n" gives 12.
TEST(RecordNextField, PositionStopsOnTheNextFieldLine) {
    CHtmlFieldData data(std::string("A: 1\r\ncont\r\nB: 2\r\n"));
    std::size_t position = 0;
    std::string name, value;
    ASSERT_TRUE(data.GetNextField(name, value, position));
    EXPECT_EQ(position, 12u);  // the start of "B: 2"
}

// GetLine returns each line with its end rewritten as CR LF, including an unended last line, and
// an empty line still counts as a line. At the end it returns false and clears the line.
TEST(RecordLine, EveryLineEndsWithCrLf) {
    CHtmlFieldData data(std::string("A: 1\nB: 2\rC\r\n\r\nD"));
    std::vector<std::string> lines;
    std::size_t position = 0;
    std::string line;
    while (data.GetLine(line, position)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"A: 1\r\n", "B: 2\r\n", "C\r\n", "\r\n", "D\r\n"}));
    EXPECT_FALSE(data.GetLine(line, position));
    EXPECT_EQ(line, "");
}

// FindFieldLine gives the offset of the line whose name part equals the name, ignoring case.
// "Last_Name: Lee\r\n" is 16 bytes long, so "Name" is found at 16. A name inside a value or a
// longer name does not count, and after the CR-only line "A: 1\r" the next line starts at 5.
TEST(RecordFieldLine, FindsTheLineThatStartsWithTheName) {
    struct Case {
        std::string text, name;
        std::size_t at;
    };
    const std::vector<Case> cases = {
        {"Last_Name: Lee\r\nName: Lee\r\n", "Name", 16},
        {"Name: Lee\r\n", "NAME", 0},
        {"Comments: Name: x\r\n", "Name", std::string::npos},
        {"A: 1\rName: x\r", "Name", 5},
        {"Names: x\r\n", "Name", std::string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHtmlFieldData(c.text).FindFieldLine(c.name), c.at) << c.text;
    }
}

// ReplaceFieldValue takes the value first. A replace rewrites the field's line and its
// continuations, keeps the text's own line ends, writes the caller's spelling of the name, and
// leaves the text unchanged when the field is absent. ReplaceFieldLine replaces only when the
// current value matches, as "north" matches "North East", and an empty current value also
// replaces. SetFieldValue replaces a field in place, or else appends it with CR LF after first
// ending an unended last line.
TEST(RecordEditing, ChangesOnlyTheNamedField) {
    enum class Op { ReplaceValue, ReplaceLine, Remove, Set };
    struct Case {
        std::string text;
        Op op;
        std::string name, current, value, after;
    };
    const std::vector<Case> cases = {
        // Replaced where the field's own line is, not where its line text first occurs.
        {"Last_Name: Lee\r\nName: Lee\r\n", Op::ReplaceValue, "Name", "", "Kim", "Last_Name: Lee\r\nName: Kim\r\n"},
        // The continuation lines go with the old value.
        {"Comments: first\r\nsecond part\r\nAge: 4\r\n", Op::ReplaceValue, "Comments", "", "new",
         "Comments: new\r\nAge: 4\r\n"},
        {"City: New   York\r\n", Op::ReplaceValue, "City", "", "Boston", "City: Boston\r\n"},
        {"Name: Ann\nCity: Boston\n", Op::ReplaceValue, "Name", "", "Bob", "Name: Bob\nCity: Boston\n"},
        {"Name: Ann\rCity: Boston\r", Op::ReplaceValue, "name", "", "Bob", "name: Bob\rCity: Boston\r"},
        {"A: 1\r\n", Op::ReplaceValue, "Z", "", "x", "A: 1\r\n"},
        {"Name: Ann", Op::ReplaceValue, "Name", "", "Bob", "Name: Bob"},
        {"Location: North East\r\n", Op::ReplaceLine, "Location", "north", "Northern", "Location: Northern\r\n"},
        {"Location: South\r\n", Op::ReplaceLine, "Location", "north", "Northern", "Location: South\r\n"},
        {"Location: South\r\n", Op::ReplaceLine, "Location", "", "North", "Location: North\r\n"},
        {"Name: Ann\r\nComments: a\r\nb\r\nAge: 4\r\n", Op::Remove, "Comments", "", "", "Name: Ann\r\nAge: 4\r\n"},
        {"Name: Ann\r\nAge: 4", Op::Remove, "Age", "", "", "Name: Ann\r\n"},
        {"Name: Ann\r\n", Op::Remove, "City", "", "", "Name: Ann\r\n"},
        {"A: 1\r\n", Op::Set, "B", "", "2", "A: 1\r\nB: 2\r\n"},
        {"A: 1", Op::Set, "B", "", "2", "A: 1\r\nB: 2\r\n"},
        {"A: 1\n", Op::Set, "B", "", "2", "A: 1\nB: 2\r\n"},
        {"", Op::Set, "B", "", "2", "B: 2\r\n"},
        {"A: 1\r\nB: 2\r\n", Op::Set, "a", "", "9", "a: 9\r\nB: 2\r\n"},
    };
    for (const auto& c : cases) {
        CHtmlFieldData data(c.text);
        std::string returned;
        switch (c.op) {
            case Op::ReplaceValue: returned = data.ReplaceFieldValue(c.value, c.name); break;
            case Op::ReplaceLine: returned = data.ReplaceFieldLine(c.name, c.current, c.value); break;
            case Op::Remove: returned = data.RemoveField(c.name); break;
            case Op::Set: returned = data.SetFieldValue(c.name, c.value); break;
        }
        // Each edit returns the new text, and the object keeps that same text.
        EXPECT_EQ(returned, c.after) << c.text << " / " << c.name;
        ASSERT_TRUE(data.Text().has_value());
        EXPECT_EQ(*data.Text(), c.after) << c.text << " / " << c.name;
    }
}

// After the replace, the removal and the two sets, the other fields read back as before; setting
// "city" rewrites the "City" line under the new spelling.
TEST(RecordEditing, NeighboursReadBackUnchanged) {
    CHtmlFieldData data(std::string("Name: Ann\r\nComments: first\r\nsecond part\r\nAge: 4\r\n"));
    data.ReplaceFieldValue("new", "Comments");
    std::string value;
    EXPECT_TRUE(data.GetFieldValue("Comments", value));
    EXPECT_EQ(value, "new");
    data.RemoveField("Comments");
    EXPECT_TRUE(data.GetFieldValue("Name", value));
    EXPECT_EQ(value, "Ann");
    EXPECT_TRUE(data.GetFieldValue("Age", value));
    EXPECT_EQ(value, "4");
    data.SetFieldValue("City", "Boston");
    data.SetFieldValue("city", "Salem");
    EXPECT_EQ(*data.Text(), "Name: Ann\r\nAge: 4\r\ncity: Salem\r\n");
}

// Replacing or removing on a null text returns an empty text and leaves it null; only
// SetFieldValue starts a text.
TEST(RecordEditing, NullTextStartsEmptyOnlyWhenAdding) {
    CHtmlFieldData data;
    EXPECT_EQ(data.ReplaceFieldValue("x", "Name"), "");
    EXPECT_EQ(data.RemoveField("Name"), "");
    EXPECT_EQ(data.ReplaceFieldLine("Name", "", "x"), "");
    EXPECT_FALSE(data.HasText());
    EXPECT_EQ(data.SetFieldValue("Name", "Ann"), "Name: Ann\r\n");
    EXPECT_TRUE(data.HasText());
}

// GetFieldValues appends to whatever the vector already holds: one value per name in the order
// asked, empty for a missing name, with names matched ignoring case.
TEST(RecordFieldValues, ListsValuesInTheOrderAsked) {
    CHtmlFieldData data(std::string("A: 1\r\nB: 2\r\n"));
    std::vector<std::string> values = {"kept"};
    EXPECT_TRUE(data.GetFieldValues({"B", "missing", "a"}, values));
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "2", "", "1"}));
}

}  // namespace
