// Property files: one value per line, bound to an object's members.
#include "foundation/property_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

namespace {

// A record binding a text, an integer and a flag, as the campaign files do.
struct Record {
    // The order of these Add calls is the order of lines in the file: text first, then number,
    // then flag, as the saved bytes "abc\r\n42\r\n1\r\n" show.
    Record() {
        properties.AddText(text);
        properties.AddInteger(number);
        properties.AddFlag(flag);
    }
    // The defaults are markers: a loaded record that still holds "unset", -7 or false shows that
    // the file had no line for that member.
    std::string text = "unset";
    int number = -7;
    bool flag = false;
    foundation::CPropertyListFromClass properties{"record.txt"};
};

class PropertyListTest : public ::testing::Test {
protected:
    // Declared before current, so the folder exists when it becomes the current folder and, in
    // reverse destruction order, is left before it is removed; record.txt is therefore resolved
    // inside it.
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
};

TEST_F(PropertyListTest, SavesOneLinePerMember) {
    Record record;
    record.text = "abc";
    record.number = 42;
    record.flag = true;
    EXPECT_TRUE(record.properties.Save());
    EXPECT_EQ(test_support::ReadFileBytes(folder / "record.txt"), "abc\r\n42\r\n1\r\n");
    record.flag = false;
    EXPECT_TRUE(record.properties.Save());
    EXPECT_EQ(test_support::ReadFileBytes(folder / "record.txt"), "abc\r\n42\r\n0\r\n");

    record.text = "a\r\nb";  // a line end inside a text would shift every later member
    record.number = -3;
    EXPECT_TRUE(record.properties.Save());
    // Each of the CR and LF becomes one space, so "a\r\nb" is saved as "a  b" and the file keeps
    // exactly three lines.
    EXPECT_EQ(test_support::ReadFileBytes(folder / "record.txt"), "a  b\r\n-3\r\n0\r\n");
    // A fresh Record reads back the replaced text, not the text that was set.
    Record loaded;
    EXPECT_TRUE(loaded.properties.Load());
    EXPECT_EQ(loaded.text, "a  b");
    EXPECT_EQ(loaded.number, -3);
}

TEST_F(PropertyListTest, LoadsWhatTheFileHolds) {
    // In the table, an empty line reads as an empty text and as the number 0, a line "5" sets the
    // flag to true, a lone CR at the end is not part of the text, and an empty file still loads
    // successfully while changing nothing.
    const struct {
        const char* file;
        const char* text;
        int number;
        bool flag;
    } cases[] = {
        {"abc\r\n42\r\n1\r\n", "abc", 42, true},
        {"abc\n42", "abc", 42, false},                  // LF ends, no final line end: the flag untouched
        {"a\r\n1\r\n1\r\nextra\r\n", "a", 1, true},     // surplus lines ignored
        {"only\r", "only", -7, false},                  // fewer lines set only the first members
        {"\r\n\r\n5\r\n", "", 0, true},
        {"", "unset", -7, false},
    };
    for (const auto& c : cases) {
        test_support::WriteFileBytes(folder / "record.txt", c.file);
        Record record;
        EXPECT_TRUE(record.properties.Load()) << c.file;
        EXPECT_EQ(record.text, c.text) << c.file;
        EXPECT_EQ(record.number, c.number) << c.file;
        EXPECT_EQ(record.flag, c.flag) << c.file;
    }
}

TEST_F(PropertyListTest, MissingFileChangesNothing) {
    Record record;
    // A missing file makes Load fail and leaves the members at their defaults.
    EXPECT_FALSE(record.properties.Load());
    EXPECT_EQ(record.text, "unset");
    EXPECT_EQ(record.number, -7);
}

TEST_F(PropertyListTest, SaveReportsAFileItCannotWrite) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    test_support::WriteFileBytes(folder / "record.txt", "old\r\n");
    // Another process keeps a lock on record.txt until Release, so Save cannot write it.
    test_support::LockHolder holder(test_support::PythonLockfHolder((folder / "record.txt").string(), true));
    Record record;
    record.text = "new";
    EXPECT_FALSE(record.properties.Save());
    holder.Release();
    // After the lock is gone the file still holds the old bytes: the failed Save left it neither
    // truncated nor partly written.
    EXPECT_EQ(test_support::ReadFileBytes(folder / "record.txt"), "old\r\n");
}

}  // namespace
