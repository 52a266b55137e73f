// File names at the platform boundary: backslash paths, the Windows wildcard matcher, sorted listings,
// and failures that name the file and the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_times.h"
#include "platform/folders.h"
#include "platform/path_names.h"
#include "platform/wildcard.h"
#include "tests/support/temp_folder.h"

namespace {

// Each row is one call of MatchesWildcard, and the streamed pattern and name tell a failing row
// from the rest.
TEST(Wildcard, WindowsMeaning) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The "*a*b*" rows need "*" to stretch: "xaybz" has an "a" before a later "b", while "xbya"
    // has its only "b" before its only "a"; an empty pattern takes nothing, but "*" takes even the
    // empty name.
    const Case cases[] = {
        {"*.*", "README", true},  // "*.*" is every name, with or without a point
        {"*.*", ".hid", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "b.TXT", true},  // ASCII case ignored
        {"*.TXT", "b.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {"?.htm", "C.htm", true},
        {"?.htm", "ab.htm", false},
        {"?.htm", ".htm", false},  // "?" is exactly one character
        {"src*.htm", "src12.htm", true},
        {"*a*b*", "xaybz", true},
        {"*a*b*", "xbya", false},
        {"*", "", true},
        {"", "a", false},
        {"Loan.*", "Loan", true},  // a trailing ".*" also takes names without the point
        {"Loan.*", "Loans", false},
        {"\xC3\xA9.txt", "\xC3\x89.txt", false},  // no folding beyond ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " on " << c.name;
    }
}

// Six files, two folders and a symbolic link to a folder: ListFolder reports the link as a folder
// and leaves out "." and ".." while keeping the hidden ".hid".
TEST(Folders, ListingIsSortedWithoutDotEntries) {
    test_support::TempFolder folder;
    // "B.txt" and "b.TXT" are equal without case, so only byte order ('B' 0x42 before 'b' 0x62)
    // can give them a fixed order.
    for (const char* name : {"a.txt", "b.TXT", "C.htm", "README", "B.txt", "_x"}) {
        test_support::WriteFileBytes(folder / name, "");
    }
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / ".hid");
    std::filesystem::create_directory_symlink(folder / "sub", folder / "link");

    struct Case {
        const char* pattern;
        std::vector<platform::FolderEntry> expected;
    };
    const Case cases[] = {
        // case-insensitive order, byte order between "B.txt" and "b.TXT"; "_" (0x5F) sorts before letters
        {"*.*",
         {{".hid", true}, {"_x", false}, {"a.txt", false}, {"B.txt", false}, {"b.TXT", false},
          {"C.htm", false}, {"link", true}, {"README", false}, {"sub", true}}},
        {"*.txt", {{"a.txt", false}, {"B.txt", false}, {"b.TXT", false}}},
        {"?.htm", {{"C.htm", false}}},
        {"*.none", {}},
    };
    // A fresh vector for each pattern; a pattern with no match, such as "*.none", still returns
    // success with nothing listed.
    for (const Case& c : cases) {
        std::vector<platform::FolderEntry> entries;
        EXPECT_TRUE(platform::ListFolder(folder.str(), c.pattern, entries));
        EXPECT_EQ(entries, c.expected) << c.pattern;
    }
}

TEST(Folders, MissingFolderFailsWithItsName) {
    test_support::TempFolder folder;
    // The vector starts with a stale entry, so the test shows that a failed listing empties it
    // instead of leaving old entries behind.
    std::vector<platform::FolderEntry> entries{{"stale", false}};
    platform::FileStatus status = platform::ListFolder((folder / "missing").string(), "*.*", entries);
    EXPECT_EQ(status.error_number, ENOENT);
    EXPECT_TRUE(entries.empty());
    // Message() joins the path and the system's text for the error number, so the search looks for
    // the last part of the path followed by that reason.
    EXPECT_NE(status.Message().find("missing: No such file or directory"), std::string::npos) << status.Message();
}

TEST(Folders, MakeFolderAcceptsAnExistingFolderButNotAFile) {
    test_support::TempFolder folder;
    std::string made = folder.str() + "\\made";  // backslash formats reach the file system as "/"
    EXPECT_TRUE(platform::MakeFolder(made));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "made"));
    // A second call on the folder that now exists must still succeed; only a file in the way
    // fails, with ENOTDIR.
    EXPECT_TRUE(platform::MakeFolder(made));
    test_support::WriteFileBytes(folder / "plain", "");
    EXPECT_EQ(platform::MakeFolder((folder / "plain").string()).error_number, ENOTDIR);
}

// MakeSafeFileName swaps each '/', each '\\' and each control byte for '_', one for one, so
// "../../x" keeps its points but has no separator left to climb out of its folder.
TEST(SafeFileName, OutsideValuesStayInTheirFolder) {
    struct Case {
        std::string value, name;
    };
    // The control row gives its length, 6, because the text ends in byte 0x01: a, tab, b, CR, LF
    // and 0x01 become "a_b___".
    const std::vector<Case> cases = {
        {"../../x", ".._.._x"},
        {"a\\b/c", "a_b_c"},
        {std::string("a\tb\r\n\x01", 6), "a_b___"},
        {"Jos\xC3\xA9 O'Neil: \"x\"", "Jos\xC3\xA9 O'Neil: \"x\""},  // everything else stays
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MakeSafeFileName(c.value), c.name) << c.value;
    }
}

// Open keeps the caller's text for path() and messages and marks the descriptor close-on-exec, so
// launched programs do not inherit it.
TEST(FileHandle, BackslashPathsCloseOnExecAndFailuresNameTheFile) {
    test_support::TempFolder folder;
    std::filesystem::create_directory(folder / "Config");
    EXPECT_EQ(platform::ToPlatformPath("Config\\Loan.txt"), "Config/Loan.txt");

    platform::FileStatus status;
    std::string stored = folder.str() + "\\Config\\Loan.txt";
    platform::FileHandle file = platform::FileHandle::Open(stored, O_WRONLY | O_CREAT, status);
    ASSERT_TRUE(status) << status.Message();
    EXPECT_EQ(file.path(), stored);  // the caller's own text, backslashes kept
    EXPECT_NE(fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_TRUE(file.WriteAll("loan"));
    file.Close();
    EXPECT_EQ(test_support::ReadFileBytes(folder / "Config" / "Loan.txt"), "loan");

    // The same status object is reused; the failed open overwrites it with the error number, the
    // operation and the path.
    platform::FileHandle missing = platform::FileHandle::Open(folder.str() + "/none.txt", O_RDONLY, status);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(status.error_number, ENOENT);
    EXPECT_EQ(status.operation, "open");
    // The message is "Cannot", the operation and the path as given, then the system's reason after
    // a colon.
    EXPECT_EQ(status.Message(), "Cannot open " + folder.str() + "/none.txt: No such file or directory");
}

TEST(FileTimes, SecondsSince1970BeyondTheYear2038) {
    test_support::TempFolder folder;
    std::string path = (folder / "t.txt").string();
    test_support::WriteFileBytes(path, "");
    // 4102444800 is above 2147483647, the largest signed 32-bit value, so it only survives the
    // write and read back if times are kept in 64 bits.
    const std::int64_t times[] = {1183291200, 4102444800LL /* 2100-01-01 */};
    for (std::int64_t time : times) {
        ASSERT_TRUE(platform::WriteFileTimes(path, time));
        std::int64_t read = 0;
        ASSERT_TRUE(platform::ReadFileModifiedTime(path, read));
        EXPECT_EQ(read, time);
    }
    std::int64_t read = 0;
    EXPECT_EQ(platform::ReadFileModifiedTime(folder.str() + "/none", read).error_number, ENOENT);
}

}  // namespace
