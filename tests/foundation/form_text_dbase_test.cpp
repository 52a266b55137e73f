// The text record store: storing, filing, deleting and walking records under "data".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/form_dbase.h"
#include "tests/foundation/program_folder_fixture.h"
#include "tests/support/lock_holder.h"

using namespace foundation;

namespace {

// Two CR LF field lines, one of them with a TAB inside its value.
const std::string kText = "First_Name: Ann\r\nComments: a\tb\r\n";

class TextStoreTest : public test_support::ProgramFolderTest {
protected:
    // Starts an enumeration and collects each key NextRecord hands out until it returns no text.
    std::vector<std::string> Walk(bool unfiled, const std::string& form) {
        std::vector<std::string> keys;
        store_.BeginEnumeration(unfiled, form);
        std::string key;
        while (std::optional<std::string> text = store_.NextRecord(key)) keys.push_back(key);
        return keys;
    }
    CFormDBase store_;
};

// The store starts in text mode and makes the locks folder. Asking for SQL mode fails when no ODBC
// store is present and leaves the store in text mode, while switching SQL mode off succeeds.
TEST_F(TextStoreTest, StartsInTextModeWithALocksFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(At("locks")));
    EXPECT_FALSE(store_.IsSqlMode());
    EXPECT_FALSE(store_.UseSqlStore(1));  // no ODBC store here: the text store stays
    EXPECT_FALSE(store_.IsSqlMode());
    EXPECT_TRUE(store_.UseSqlStore(0));
}

// appids.txt holds the last id issued, 16, so the next one is 17. An unfiled key has nothing
// before its backslash, and its text goes to data/New-Apps/17.txt; no form folder is made.
TEST_F(TextStoreTest, SaveNewRecordIsUnfiledUnderANewId) {
    Put("appids.txt", "16\r\n");
    std::string key;
    ASSERT_TRUE(store_.SaveNewRecord("Loan", kText, key));
    EXPECT_EQ(key, "\\17");
    EXPECT_EQ(store_.LastIssuedRecordId(), "17");
    EXPECT_EQ(Read("data/New-Apps/17.txt"), kText);
    EXPECT_EQ(store_.ReadRecord("\\17"), kText);
    EXPECT_FALSE(Exists("data/Loan"));
}

// Filing an unfiled key reuses its id. The new text is written to data/Loan/17/app.txt, the
// unfiled file is removed, and appids.txt stays at 17.
TEST_F(TextStoreTest, FilingMovesAnUnfiledRecordAndKeepsItsId) {
    Put("appids.txt", "16\r\n");
    std::string unfiled, filed;
    ASSERT_TRUE(store_.SaveNewRecord("Loan", kText, unfiled));
    ASSERT_TRUE(store_.FileRecordUnderForm(filed, kText + "X: 1\r\n", "Loan", unfiled));
    EXPECT_EQ(filed, "Loan\\17");
    EXPECT_EQ(Read("data/Loan/17/app.txt"), kText + "X: 1\r\n");
    EXPECT_FALSE(Exists("data/New-Apps/17.txt"));
    EXPECT_EQ(Read("appids.txt"), "17\r\n");  // no new id was taken
}

// A key already filed under another form lends its id to the new record, but that record's file
// stays where it is.
TEST_F(TextStoreTest, FilingARecordOfAnotherFormLeavesThatOneInPlace) {
    Put("data/Visa/17/app.txt", "V");
    std::string key;
    ASSERT_TRUE(store_.FileRecordUnderForm(key, kText, "Loan", "Visa\\17"));
    EXPECT_EQ(key, "Loan\\17");
    EXPECT_EQ(Read("data/Loan/17/app.txt"), kText);
    EXPECT_EQ(Read("data/Visa/17/app.txt"), "V");
}

// With no key and no appids.txt, each filing takes the next id, starting at 1.
TEST_F(TextStoreTest, FilingWithoutAKeyTakesANewIdEachTime) {
    std::string first, second;
    ASSERT_TRUE(store_.FileRecordUnderForm(first, "A", "Loan", ""));
    ASSERT_TRUE(store_.FileRecordUnderForm(second, "B", "Loan", ""));
    EXPECT_EQ(first, "Loan\\1");
    EXPECT_EQ(second, "Loan\\2");
    EXPECT_EQ(Read("data/Loan/1/app.txt"), "A");
    EXPECT_EQ(Read("data/Loan/2/app.txt"), "B");
}

// A folder stands where app.txt must be written, so the write fails. The call returns false,
// clears the stale key and leaves the unfiled file in place.
TEST_F(TextStoreTest, AFailedFilingKeepsTheUnfiledRecord) {
    Put("data/New-Apps/18.txt", kText);
    MakeFolder("data/Loan/18/app.txt");
    std::string key = "stale";
    EXPECT_FALSE(store_.FileRecordUnderForm(key, kText, "Loan", "\\18"));
    EXPECT_EQ(key, "");
    EXPECT_EQ(Read("data/New-Apps/18.txt"), kText);
}

// Names like "..", "a/b", ".x" and the empty name are refused before anything is written or the
// unfiled record is moved.
TEST_F(TextStoreTest, FilingUnderAnUnsafeFormNameWritesNothing) {
    Put("data/New-Apps/19.txt", kText);
    std::string key;
    for (const char* form : {"..", "a/b", ".x", ""}) {
        SCOPED_TRACE(form);
        EXPECT_FALSE(store_.FileRecordUnderForm(key, "T", form, "\\19"));
    }
    EXPECT_EQ(Read("data/New-Apps/19.txt"), kText);
    EXPECT_FALSE(Exists("data/a"));
    EXPECT_FALSE(Exists("data/19"));
}

// A second write replaces the whole file and leaves none of the longer old text, and any missing
// folders are made. GetRecordPath gives the relative path with forward slashes.
TEST_F(TextStoreTest, WriteRecordFileMakesTheFoldersAndReplacesTheText) {
    CFormTextDBase& text = store_.TextStore();
    EXPECT_TRUE(text.WriteRecordFile("Loan\\5", "long old text"));
    EXPECT_TRUE(text.WriteRecordFile("Loan\\5", "new"));
    EXPECT_EQ(Read("data/Loan/5/app.txt"), "new");
    EXPECT_TRUE(text.WriteRecordFile("\\6", "u"));
    EXPECT_EQ(Read("data/New-Apps/6.txt"), "u");
    std::string path;
    EXPECT_TRUE(text.GetRecordPath("Loan\\5", path));
    EXPECT_EQ(path, "data/Loan/5/app.txt");
}

TEST_F(TextStoreTest, Deleting) {
    CFormTextDBase& text = store_.TextStore();
    Put("data/Loan/17/app.txt", kText);
    Put("data/Loan/17/notes.txt", "n");
    // DeleteRecord returns 0 on success and removes the record's whole folder, other files in it
    // included.
    EXPECT_EQ(text.DeleteRecord("Loan\\17"), 0);
    EXPECT_FALSE(Exists("data/Loan/17"));
    EXPECT_FALSE(store_.ReadRecord("Loan\\17").has_value());

    // A record folder with no app.txt in it can still be deleted.
    MakeFolder("data/Loan/15");  // left by a failed write
    EXPECT_EQ(text.DeleteRecord("Loan\\15"), 0);
    EXPECT_FALSE(Exists("data/Loan/15"));

    Put("data/New-Apps/17.txt", kText);
    EXPECT_EQ(text.DeleteRecord("\\17"), 0);
    EXPECT_FALSE(Exists("data/New-Apps/17.txt"));
    // Deleting a record that is already gone returns a nonzero value.
    EXPECT_NE(text.DeleteRecord("\\17"), 0);
    EXPECT_NE(text.DeleteRecord("Loan\\17"), 0);  // nothing left to delete
}

// Only subfolders that hold an app.txt are records. Folder 15 has none, .old is hidden and
// readme.txt is a file, so all three are passed over and the rest come in name order.
TEST_F(TextStoreTest, FormWalkPassesOverEmptyAndHiddenFolders) {
    Put("data/Loan/1/app.txt", "1");
    MakeFolder("data/Loan/15");
    Put("data/Loan/2/app.txt", "2");
    Put("data/Loan/3/app.txt", "3");
    Put("data/Loan/.old/app.txt", "old");
    Put("data/Loan/readme.txt", "not a record");
    EXPECT_EQ(Walk(false, "Loan"), (std::vector<std::string>{"Loan\\1", "Loan\\2", "Loan\\3"}));

    store_.BeginEnumeration(false, "Loan");
    std::string key;
    // NextRecord returns the record's text and sets the key.
    EXPECT_EQ(store_.NextRecord(key), "1");
    EXPECT_EQ(key, "Loan\\1");
}

// Another process holds a lock on record 2. The walk retries, sleeping on the fixture's clock,
// then skips that record and goes on to 3.
TEST_F(TextStoreTest, FormWalkPassesOverARecordBusyPastTheRetries) {
    Put("data/Loan/1/app.txt", "1");
    Put("data/Loan/2/app.txt", "2");
    Put("data/Loan/3/app.txt", "3");
    test_support::LockHolder holder(test_support::PythonLockfHolder(At("data/Loan/2/app.txt").string(), true));
    EXPECT_EQ(Walk(false, "Loan"), (std::vector<std::string>{"Loan\\1", "Loan\\3"}));
    EXPECT_GT(clock_.TotalSlept().count(), 0);
}

// Of these entries only 4.txt and 5.txt count as unfiled records; "5.bak.txt", "notes.txt",
// "6.TXT" and the folder "7.txt" are passed over.
TEST_F(TextStoreTest, UnfiledWalkTakesOnlyRecordFiles) {
    Put("data/New-Apps/4.txt", "4");
    Put("data/New-Apps/5.txt", "5");
    Put("data/New-Apps/5.bak.txt", "b");
    Put("data/New-Apps/notes.txt", "n");
    Put("data/New-Apps/6.TXT", "upper");
    MakeFolder("data/New-Apps/7.txt");
    EXPECT_EQ(Walk(true, ""), (std::vector<std::string>{"\\4", "\\5"}));
    EXPECT_EQ(Walk(true, "Loan"), (std::vector<std::string>{"\\4", "\\5"}));  // the form is not used
}

// A missing form folder, a missing New-Apps folder and ".." each give an empty walk rather than an
// error.
TEST_F(TextStoreTest, WalksOfMissingFolders) {
    EXPECT_TRUE(Walk(false, "Visa").empty());
    EXPECT_TRUE(Walk(true, "").empty());
    EXPECT_TRUE(Walk(false, "..").empty());
}

// Starting the Visa walk ends the unfinished Loan walk, so afterwards NextRecord has nothing left
// to return.
TEST_F(TextStoreTest, ANewWalkReplacesTheOldOne) {
    Put("data/Loan/1/app.txt", "1");
    Put("data/Loan/2/app.txt", "2");
    Put("data/Visa/9/app.txt", "9");
    store_.BeginEnumeration(false, "Loan");
    std::string key;
    ASSERT_TRUE(store_.NextRecord(key));
    EXPECT_EQ(Walk(false, "Visa"), (std::vector<std::string>{"Visa\\9"}));
    EXPECT_FALSE(store_.NextRecord(key));
}

}  // namespace
