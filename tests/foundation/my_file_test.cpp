// CMyFile: an exclusive open that waits (through the clock) for another process's CMyFile to close.
#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/my_file.h"
#include "foundation/whole_file.h"
#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::CMyFile;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Each test runs in its own temporary folder as the current directory, with a pause clock
// installed through ScopedClock so the waits inside CMyFile are counted instead of slept. Member
// order matters: in_folder_ is built from folder_'s path and scoped_ from clock_, and members are
// initialized in declaration order.
class MyFileTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
    test_support::PauseClock clock_;
    platform::ScopedClock scoped_{clock_};
};

// A missing file is not retried. ENOENT comes back with no pause, the error text names the file,
// the text out-parameter is cleared from "stale", and the failed read does not create the file.
TEST_F(MyFileTest, MissingFileFailsAtOnceAndIsNotCreated) {
    CMyFile file;
    EXPECT_EQ(file.ReadWholeFile("none.txt"), std::nullopt);
    EXPECT_EQ(file.ErrorCause(), ENOENT);
    EXPECT_NE(file.ErrorText().find("none.txt"), std::string::npos);
    std::string text = "stale";
    EXPECT_FALSE(file.ReadWholeFileText("none.txt", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(std::filesystem::exists("none.txt"));
    EXPECT_EQ(clock_.Pauses(), 0);
}

// WriteTextFile replaces the whole content and leaves the file closed afterwards, as IsOpen shows.
TEST_F(MyFileTest, ReadsAndWritesWhole) {
    WriteFileBytes("old.txt", "abcdef");
    CMyFile file;
    EXPECT_TRUE(file.WriteTextFile("ab", "old.txt"));
    EXPECT_EQ(ReadFileBytes("old.txt"), "ab");  // no tail of the longer old content
    EXPECT_EQ(file.ErrorCause(), 0);
    EXPECT_FALSE(file.IsOpen());

    // A path whose folder does not exist fails with ENOENT. The embedded NUL byte is written and
    // read back, so lengths come from the string size and not from a terminator.
    EXPECT_FALSE(file.WriteTextFile("x", "nofolder\\new.txt"));
    EXPECT_EQ(file.ErrorCause(), ENOENT);
    EXPECT_TRUE(file.WriteTextFile(std::string("x\0y", 3), "new.txt"));
    std::string text;
    EXPECT_TRUE(file.ReadWholeFileText("new.txt", text));
    EXPECT_EQ(text, std::string("x\0y", 3));
    EXPECT_EQ(file.ErrorCause(), 0);

    WriteFileBytes("empty.txt", "");
    EXPECT_EQ(file.ReadWholeFile("empty.txt"), std::nullopt);  // an empty file is a failed read
}

TEST_F(MyFileTest, PiecewiseReadsAndWritesOnAnOpenFile) {
    WriteFileBytes("data.txt", "0123456789");
    CMyFile file;
    // The open file keeps one position shared by ReadBuffer, ReadAllText and WriteBuffer. Four
    // bytes are read, then the remaining six, and the write then lands at the end.
    ASSERT_TRUE(file.OpenWithRetry("data.txt", CMyFile::OpenMode::Existing));
    char buffer[4];
    EXPECT_EQ(file.ReadBuffer(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    std::string rest;
    EXPECT_TRUE(file.ReadAllText(rest));
    EXPECT_EQ(rest, "456789");
    EXPECT_TRUE(file.WriteBuffer("AB"));
    // While it is open, the file is ours alone: a whole read elsewhere finds it busy.
    EXPECT_EQ(foundation::ReadWholeFile("data.txt").status, foundation::WholeFileStatus::Busy);
    file.Close();
    EXPECT_EQ(ReadFileBytes("data.txt"), "0123456789AB");
    // After Close, a read returns 0 bytes and sets EBADF.
    EXPECT_EQ(file.ReadBuffer(buffer, sizeof buffer), 0u);  // closed
    EXPECT_EQ(file.ErrorCause(), EBADF);
}

// A helper process started from file_peer_PATH holds held.txt. The pause clock adds kRetryPause
// for each pause, so the retry loop ends after more than 30 and at most 31 seconds of pauses, with
// EAGAIN as the cause.
TEST_F(MyFileTest, OpenWithRetryGivesUpOnceTheClockPassesThirtySeconds) {
    WriteFileBytes("held.txt", "held");
    test_support::LockHolder holder({file_peer_PATH, folder_.str(), "hold", "held.txt"});
    CMyFile file;
    EXPECT_FALSE(file.OpenWithRetry("held.txt", CMyFile::OpenMode::Existing));
    EXPECT_FALSE(file.IsOpen());
    // 200 ms pauses until the whole seconds of the clock are past start + 30
    EXPECT_GT(clock_.TotalSlept(), std::chrono::seconds(30));
    EXPECT_LE(clock_.TotalSlept(), std::chrono::seconds(31));
    EXPECT_EQ(clock_.TotalSlept(), clock_.Pauses() * CMyFile::kRetryPause);
    EXPECT_EQ(file.ErrorCause(), EAGAIN);
    EXPECT_NE(file.ErrorText().find("held.txt: Resource temporarily unavailable"), std::string::npos)
        << file.ErrorText();
    // WriteTextFile meets the same hold and fails, so the old content stays.
    EXPECT_FALSE(file.WriteTextFile("lost", "held.txt"));
    EXPECT_EQ(ReadFileBytes("held.txt"), "held");
}

TEST_F(MyFileTest, OpenWithRetrySucceedsAtTheFirstPauseAfterTheHolderCloses) {
    WriteFileBytes("held.txt", "held");
    test_support::LockHolder holder({file_peer_PATH, folder_.str(), "hold", "held.txt"});
    // The hook releases the holder during the third pause, so the next open attempt succeeds and
    // exactly three pauses are counted.
    clock_.on_pause = [&](int pause) {
        if (pause == 3) holder.Release();
    };
    CMyFile file;
    std::string text;
    EXPECT_TRUE(file.ReadWholeFileText("held.txt", text));
    EXPECT_EQ(text, "held");
    EXPECT_EQ(clock_.Pauses(), 3);
    // A successful open after retries leaves neither an error cause nor an error text behind.
    EXPECT_EQ(file.ErrorCause(), 0);
    EXPECT_EQ(file.ErrorText(), "");
}

TEST_F(MyFileTest, ForeignLockCountsAsAFailedOpen) {
    WriteFileBytes("held.txt", "held");
    // A lockf lock held by a Python helper, not by a CMyFile, also ends the open with EAGAIN.
    test_support::LockHolder holder(test_support::PythonLockfHolder("held.txt", false));
    CMyFile file;
    EXPECT_FALSE(file.OpenWithRetry("held.txt", CMyFile::OpenMode::Existing));
    EXPECT_EQ(file.ErrorCause(), EAGAIN);
}

}  // namespace
