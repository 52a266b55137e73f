// The folder walker over {sub/, .hid/, a.TXT, b.txt, README}.
#include "foundation/get_next_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::CGetNextFile;

// Each test runs with a temp folder as the current folder, so the relative path "dir" reaches the
// tree that SetUp builds.
class GetNextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "dir" / "sub");
        std::filesystem::create_directories(folder / "dir" / ".hid");
        for (const char* name : {"b.txt", "README", "a.TXT"}) test_support::WriteFileBytes(folder / "dir" / name, "x");
    }
    // Collects names until the walker reports the end, and checks that reaching the end clears the
    // name.
    std::vector<std::string> Names(CGetNextFile& walker) {
        std::vector<std::string> names;
        std::string name;
        while (walker.GetNextName(name)) names.push_back(name);
        EXPECT_EQ(name, "");
        return names;
    }
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
};

// Folders mode gives "sub" but not ".hid". Patterns match ignoring letter case, "*.*" also takes
// README even though it has no dot, and names sort ignoring case. After the end, the next call
// starts a new walk.
TEST_F(GetNextFileTest, ListsByModeInSortedOrder) {
    const struct {
        CGetNextFile::Mode mode;
        const char* pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {CGetNextFile::Mode::Folders, "*.*", {"sub"}},
        {CGetNextFile::Mode::Files, "*.*", {"a.TXT", "b.txt", "README"}},
        {CGetNextFile::Mode::Files, "*.txt", {"a.TXT", "b.txt"}},
        {CGetNextFile::Mode::Files, "*.htm", {}},
    };
    for (const auto& c : cases) {
        CGetNextFile walker;
        walker.Reset("dir", c.pattern, c.mode);
        EXPECT_EQ(Names(walker), c.expected) << c.pattern;
        EXPECT_EQ(Names(walker), c.expected) << "a second walk starts again: " << c.pattern;
    }
}

// A title drops the extension, and a path joins the folder and the name with a backslash. Title
// and path calls share one position, so the path call gets the second file.
TEST_F(GetNextFileTest, TitlesAndPaths) {
    CGetNextFile walker("dir", "*.txt");
    std::string title;
    std::string path;
    EXPECT_TRUE(walker.GetNextTitle(title));
    EXPECT_EQ(title, "a");
    EXPECT_TRUE(walker.GetNextPath(path));
    EXPECT_EQ(path, "dir\\b.txt");
    EXPECT_FALSE(walker.GetNextPath(path));
    EXPECT_EQ(path, "");
}

// Count gives the number of names not yet handed out, 3 and then 2, and it closes the walk. A
// missing folder gives no names and a count of 0.
TEST_F(GetNextFileTest, CountsWhatIsLeft) {
    CGetNextFile walker("dir", "*.*");
    EXPECT_EQ(walker.Count(), 3);
    std::string name;
    EXPECT_TRUE(walker.GetNextName(name));
    EXPECT_EQ(walker.Count(), 2);
    EXPECT_TRUE(walker.GetNextName(name));  // counting closed the walk: it starts again
    EXPECT_EQ(name, "a.TXT");

    CGetNextFile missing("nowhere", "*.*");
    EXPECT_FALSE(missing.GetNextName(name));
    EXPECT_EQ(missing.Count(), 0);
}

}  // namespace
