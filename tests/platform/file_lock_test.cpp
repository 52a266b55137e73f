// Whole-file locks against other holders: a foreign python fcntl.lockf holder (classic POSIX locks) in a
// second process, and a second open inside this process. The pauses run through a fake clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileHandle;
using platform::FileStatus;
using platform::LockKind;

// A failed open is recorded, but the handle is still returned so the test goes on; the status
// converts to true on success.
FileHandle OpenOrFail(const std::string& path, int flags) {
    FileStatus status;
    FileHandle file = FileHandle::Open(path, flags, status);
    EXPECT_TRUE(status) << status.Message();
    return file;
}

// Each test starts from a file holding "old", with clock_ installed so that the pauses of
// LockWholeFile are counted.
class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::WriteFileBytes(path_, "old"); }
    test_support::TempFolder folder_;
    // Declared after folder_, so the folder exists when the path is built.
    std::string path_ = (folder_ / "data.txt").string();
    test_support::PauseClock clock_;
    platform::ScopedClock scoped_{clock_};
};

TEST_F(FileLockTest, ForeignLockfHolderConflictsAsEachKindRequires) {
    struct Case {
        bool holder_exclusive;
        LockKind ours;
        int open_flags;
        bool had;
    };
    // The open mode follows our lock kind, because POSIX record locks need a descriptor open for
    // reading for a shared lock and open for writing for an exclusive one.
    const Case cases[] = {
        {true, LockKind::Shared, O_RDONLY, false},   // a writer keeps readers out
        {true, LockKind::Exclusive, O_RDWR, false},  // and other writers
        {false, LockKind::Shared, O_RDONLY, true},   // readers share
        {false, LockKind::Exclusive, O_RDWR, false}, // a reader keeps writers out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder_exclusive ? "exclusive" : "shared") + " holder, our " +
                     (c.ours == LockKind::Shared ? "shared" : "exclusive") + " lock");
        // The holder lives in another process and releases its lock when it is destroyed at the
        // end of each iteration.
        test_support::LockHolder holder(test_support::PythonLockfHolder(path_, c.holder_exclusive));
        FileHandle file = OpenOrFail(path_, c.open_flags);
        FileStatus status = platform::TryLockWholeFile(file, c.ours);
        EXPECT_EQ(status.ok(), c.had) << status.Message();
        if (!c.had) {
            EXPECT_TRUE(platform::IsLockBusy(status));
            EXPECT_EQ(status.path, path_);
        }
    }
}

// With the holder never letting go, LockWholeFile makes ten attempts with a one-second pause
// between each pair, then returns -1 and a busy status naming the path.
TEST_F(FileLockTest, TenAttemptsWithNinePausesThenFailure) {
    test_support::LockHolder holder(test_support::PythonLockfHolder(path_, true));
    FileHandle file = OpenOrFail(path_, O_RDWR);
    FileStatus failure;
    EXPECT_EQ(platform::LockWholeFile(&file, LockKind::Exclusive, &failure), -1);
    EXPECT_EQ(clock_.Pauses(), 9);
    EXPECT_EQ(clock_.TotalSlept(), std::chrono::seconds(9));
    EXPECT_TRUE(platform::IsLockBusy(failure));
    EXPECT_NE(failure.Message().find(path_), std::string::npos);
}

TEST_F(FileLockTest, HadAtTheAttemptAfterTheHolderLetsGo) {
    test_support::LockHolder holder(test_support::PythonLockfHolder(path_, true));
    // Releasing during the third pause lets the fourth attempt succeed, so exactly three pauses
    // are counted.
    clock_.on_pause = [&](int pause) {
        if (pause == 3) holder.Release();
    };
    FileHandle file = OpenOrFail(path_, O_RDWR);
    EXPECT_EQ(platform::LockWholeFile(&file, LockKind::Exclusive), 0);
    EXPECT_EQ(clock_.Pauses(), 3);
    EXPECT_EQ(platform::UnlockWholeFile(&file), 0);
}

// A null handle returns 0 at once, without any pause.
TEST_F(FileLockTest, NullHandleCountsAsLocked) {
    EXPECT_EQ(platform::LockWholeFile(nullptr, LockKind::Exclusive), 0);
    EXPECT_EQ(platform::UnlockWholeFile(nullptr), 0);
    EXPECT_EQ(clock_.Pauses(), 0);
}

// Classic POSIX locks belong to the process and never conflict within it, so these conflicts show
// that each open holds its own lock. The shared lock held by second still keeps third out.
TEST_F(FileLockTest, SecondOpenInThisProcessConflictsUntilUnlockOrClose) {
    FileHandle first = OpenOrFail(path_, O_RDWR);
    ASSERT_TRUE(platform::TryLockWholeFile(first, LockKind::Exclusive));
    FileHandle second = OpenOrFail(path_, O_RDONLY);
    EXPECT_TRUE(platform::IsLockBusy(platform::TryLockWholeFile(second, LockKind::Shared)));
    ASSERT_EQ(platform::UnlockWholeFile(&first), 0);
    EXPECT_TRUE(platform::TryLockWholeFile(second, LockKind::Shared));
    FileHandle third = OpenOrFail(path_, O_RDWR);
    EXPECT_FALSE(platform::TryLockWholeFile(third, LockKind::Exclusive));
    second.Close();  // closing the only descriptor of a description drops its lock
    EXPECT_TRUE(platform::TryLockWholeFile(third, LockKind::Exclusive));
}

}  // namespace
