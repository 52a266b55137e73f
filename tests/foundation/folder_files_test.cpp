// File titles, wildcard counts and the sorted lists of files and subfolders, and file times.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/file_times.h"
#include "foundation/folder_files.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

namespace {

// The title is the name after the last backslash, slash or colon, cut at its first point. So
// "Loan.Form.txt" gives "Loan", and a name starting with a point gives an empty title.
TEST(FolderFiles, GetFileTitleOfPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"Config\\Loan.Form.txt", "Loan"},
        {"c:file.txt", "file"},
        {"name", "name"},
        {"Config/Loan.txt", "Loan"},
        {"a\\b/c:d.e", "d"},
        {"Config\\", ""},
        {".hid", ""},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(foundation::GetFileTitleOfPath(path), title) << path;
}

// SetUp fills dir with four files whose extensions differ in case, one plain subfolder and one
// subfolder whose name starts with a point. in_folder_ has made the temporary folder current
// before SetUp runs, so the relative paths land inside it.
class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("dir");
        for (const char* name : {"a.txt", "b.TXT", "C.htm", "README"}) test_support::WriteFileBytes(folder_ / "dir" / name, "");
        std::filesystem::create_directory("dir/sub");
        std::filesystem::create_directory("dir/.hid");
    }
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
};

TEST_F(FolderListingTest, FindFirstFileWithExtensionGivesSortedEntries) {
    auto all = foundation::FindFirstFileWithExtension("*", "dir");
    ASSERT_TRUE(all);
    std::vector<std::string> names;
    for (const auto& entry : *all) names.push_back(entry.name + (entry.is_folder ? "/" : ""));
    // "*" lists files and folders together, sorted without regard to case, so ".hid", "a.txt",
    // "b.TXT" and "C.htm" come in that order.
    EXPECT_EQ(names, (std::vector<std::string>{".hid/", "a.txt", "b.TXT", "C.htm", "README", "sub/"}));
    auto txt = foundation::FindFirstFileWithExtension("txt", "dir");
    ASSERT_TRUE(txt);
    // The extension match ignores case, so "b.TXT" is one of the two.
    EXPECT_EQ(txt->size(), 2u);
    // A missing folder gives nullopt, not an empty list.
    EXPECT_EQ(foundation::FindFirstFileWithExtension("txt", "missing"), std::nullopt);

    std::filesystem::current_path("dir");  // an empty folder argument means the current one
    auto here = foundation::FindFirstFileWithExtension("htm", "");
    ASSERT_TRUE(here);
    EXPECT_EQ(*here, (std::vector<platform::FolderEntry>{{"C.htm", false}}));
}

TEST_F(FolderListingTest, CountsAndLists) {
    // Backslashes and slashes both work as separators in the pattern. "*.*" counts all six
    // entries, folders included, so names without a point, such as README and sub, still match.
    EXPECT_EQ(foundation::CountMatchingFiles("dir\\*.*"), 6);
    EXPECT_EQ(foundation::CountMatchingFiles("dir/*.txt"), 2);
    EXPECT_EQ(foundation::CountMatchingFiles("dir\\?.htm"), 1);
    EXPECT_EQ(foundation::CountMatchingFiles("dir\\*.none"), 0);

    std::vector<std::string> titles{"kept"};
    // Titles drop their extension and go after the entries the list already holds.
    EXPECT_TRUE(foundation::ListFileTitlesInListBox("txt", titles, "dir"));
    EXPECT_EQ(titles, (std::vector<std::string>{"kept", "a", "b"}));  // added to what the list holds
    std::vector<std::string> folders;
    EXPECT_TRUE(foundation::ListSubfoldersInListBox(folders, "dir"));
    EXPECT_EQ(folders, std::vector<std::string>{"sub"});  // ".hid" holds a point

    std::vector<std::string> none;
    EXPECT_EQ(foundation::CountMatchingFiles("missing\\*.*"), 0);
    EXPECT_FALSE(foundation::ListFileTitlesInListBox("txt", none, "missing"));
    EXPECT_FALSE(foundation::ListSubfoldersInListBox(none, "missing"));
    // A folder with no matching file returns false and adds nothing.
    EXPECT_FALSE(foundation::ListFileTitlesInListBox("doc", none, "dir"));  // nothing matches
    EXPECT_TRUE(none.empty());
    std::filesystem::create_directory("empty");
    // An existing folder with no subfolders still returns true.
    EXPECT_TRUE(foundation::ListSubfoldersInListBox(none, "empty"));
    EXPECT_TRUE(none.empty());
}

TEST(FileTimes, SetAndGetModifiedTime) {
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder in_folder(folder.path());
    test_support::WriteFileBytes("t.txt", "");
    const std::int64_t in_2007 = 1183291200;  // 2007-07-01 12:00 UTC
    EXPECT_TRUE(foundation::SetFileModifiedTime(in_2007, "t.txt"));
    // Times at or before the epoch are refused.
    EXPECT_FALSE(foundation::SetFileModifiedTime(0, "t.txt"));
    EXPECT_FALSE(foundation::SetFileModifiedTime(-86400 * 200, "t.txt"));  // 1969
    EXPECT_EQ(foundation::GetFileModifiedTime("t.txt"), in_2007);
    EXPECT_EQ(foundation::GetFileModifiedTime("none.txt"), 0);
    EXPECT_FALSE(foundation::SetFileModifiedTime(in_2007, "none.txt"));

    std::filesystem::create_directory("Config");
    test_support::WriteFileBytes("Config/Loan.txt", "");
    // A backslash path names the same file as Config/Loan.txt.
    EXPECT_TRUE(foundation::SetFileModifiedTime(in_2007, "Config\\Loan.txt"));
    EXPECT_EQ(foundation::GetFileModifiedTime("Config\\Loan.txt"), in_2007);
}

}  // namespace
