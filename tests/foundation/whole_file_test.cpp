// Whole-file reads and writes in a program folder, alone and against other processes: a foreign
// python fcntl.lockf holder, and our own file_peer rewriting a file while we read it.
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "foundation/whole_file.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/hurried_clock.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::WholeFileStatus;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Members are built in declaration order: the temp folder, then the move into it, then the pause
// clock and its scope. Every pause made by the code under test is then counted by clock_.
class WholeFileTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
    test_support::PauseClock clock_;
    platform::ScopedClock scoped_{clock_};
};

// Keeps the permission bits, including setuid, setgid and sticky.
mode_t ModeOf(const char* path) {
    struct stat info {};
    EXPECT_EQ(stat(path, &info), 0);
    return info.st_mode & 07777;
}

TEST_F(WholeFileTest, EmptyWritesAndNulBytes) {
    WriteFileBytes("f.txt", "old content");
    // Writing the empty string truncates the file to nothing.
    EXPECT_TRUE(foundation::WriteStringToFile("", "f.txt"));
    EXPECT_EQ(ReadFileBytes("f.txt"), "");

    WriteFileBytes("nul.txt", std::string("a\0b", 3));
    foundation::WholeFile file = foundation::ReadWholeFile("nul.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file.bytes, std::string("a\0b", 3));
    // ReadWholeFile keeps the bytes after a NUL, while ReadWholeFileToString stops at the first
    // one.
    EXPECT_EQ(foundation::ReadWholeFileToString("nul.txt"), "a");
}

TEST_F(WholeFileTest, MissingUnreadableAndBackslashPaths) {
    foundation::WholeFile missing = foundation::ReadWholeFile("none.txt");
    // A missing file reports Missing, and reading does not create it.
    EXPECT_EQ(missing.status, WholeFileStatus::Missing);
    EXPECT_EQ(foundation::ReadWholeFileToString("none.txt"), "");
    EXPECT_FALSE(std::filesystem::exists("none.txt"));

    std::filesystem::create_directory("temp");
    foundation::WholeFile folder = foundation::ReadWholeFile("temp");
    // A folder reads as Unreadable, with its name in the failure message.
    EXPECT_EQ(folder.status, WholeFileStatus::Unreadable);
    EXPECT_NE(folder.failure.Message().find("temp"), std::string::npos);

    // Backslashes in the path act as folder separators for both writing and reading.
    EXPECT_TRUE(foundation::WriteStringToFile("x", "temp\\a.txt"));
    EXPECT_EQ(ReadFileBytes("temp/a.txt"), "x");
    EXPECT_EQ(foundation::ReadWholeFile("temp\\a.txt").bytes, "x");

    platform::FileStatus failure;
    EXPECT_FALSE(foundation::WriteStringToFile("x", "nofolder\\a.txt", std::nullopt, &failure));
    EXPECT_EQ(failure.error_number, ENOENT);
    // The missing folder fails with ENOENT at once, and no call in this test made a pause.
    EXPECT_EQ(clock_.Pauses(), 0);  // nothing here waited for a lock
}

TEST_F(WholeFileTest, PrivateModeForNewAndExistingFiles) {
    ASSERT_TRUE(foundation::WriteStringToFile("secret", "new.dat", foundation::kPrivateFileMode));
    EXPECT_EQ(ModeOf("new.dat"), 0600u);
    WriteFileBytes("old.dat", "plain");
    chmod("old.dat", 0644);
    ASSERT_TRUE(foundation::WriteStringToFile("secret", "old.dat", foundation::kPrivateFileMode));
    EXPECT_EQ(ModeOf("old.dat"), 0600u);
    EXPECT_EQ(ReadFileBytes("old.dat"), "secret");
    chmod("old.dat", 0644);
    ASSERT_TRUE(foundation::WriteStringToFile("plain", "old.dat"));
    EXPECT_EQ(ModeOf("old.dat"), 0644u);  // without a mode the file keeps its own
}

TEST_F(WholeFileTest, WriteWaitsForAForeignHolderThatLetsGoInTheThirdPause) {
    WriteFileBytes("shared.txt", "old longer content");
    test_support::LockHolder holder(test_support::PythonLockfHolder("shared.txt", true));
    // on_pause receives the pause number. At the third, the file still holds its old content,
    // showing the write does not truncate before it has the lock. The release then lets the fourth
    // attempt succeed.
    clock_.on_pause = [&](int pause) {
        if (pause == 3) {
            EXPECT_EQ(ReadFileBytes("shared.txt"), "old longer content");  // nothing cut before the lock
            holder.Release();
        }
    };
    EXPECT_TRUE(foundation::WriteStringToFile("x", "shared.txt"));
    EXPECT_EQ(ReadFileBytes("shared.txt"), "x");
    EXPECT_EQ(clock_.Pauses(), 3);
}

TEST_F(WholeFileTest, HolderThatNeverLetsGoLeavesTheFileAndReadsReportBusy) {
    WriteFileBytes("shared.txt", "old content");
    test_support::LockHolder holder(test_support::PythonLockfHolder("shared.txt", true));
    platform::FileStatus failure;
    EXPECT_FALSE(foundation::WriteStringToFile("x", "shared.txt", std::nullopt, &failure));
    // Ten attempts with a pause between each make nine pauses. The file is left unchanged, and the
    // failure names it.
    EXPECT_EQ(clock_.Pauses(), 9);  // ten attempts
    EXPECT_NE(failure.Message().find("shared.txt"), std::string::npos);
    EXPECT_EQ(ReadFileBytes("shared.txt"), "old content");

    foundation::WholeFile read = foundation::ReadWholeFile("shared.txt");
    // While this holder keeps its lock, a read is refused too, reported as Busy with no bytes.
    EXPECT_EQ(read.status, WholeFileStatus::Busy);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(foundation::ReadWholeFileToString("shared.txt"), "");
}

TEST_F(WholeFileTest, ReadersShareTheLock) {
    WriteFileBytes("shared.txt", "content");
    // With false, the holder's lock lets a read through without any pause, yet a write still
    // fails.
    test_support::LockHolder holder(test_support::PythonLockfHolder("shared.txt", false));
    EXPECT_EQ(foundation::ReadWholeFile("shared.txt").bytes, "content");
    EXPECT_EQ(clock_.Pauses(), 0);
    EXPECT_FALSE(foundation::WriteStringToFile("x", "shared.txt"));  // but keep a writer out
}

TEST_F(WholeFileTest, ReaderNeverSeesAHalfWrittenFile) {
    const std::string a(100000, 'A'), b(10, 'B');
    WriteFileBytes("shared.txt", "start");
    test_support::HurriedClock hurried;  // pauses really pass, as the writer's do
    platform::ScopedClock hurry(hurried);
    std::string output;
    std::atomic<bool> writer_done{false};
    std::thread writer([&] {
        platform::RunProcessCapture({file_peer_PATH, folder_.str(), "rewrite", "shared.txt", "300"}, output, true);
        writer_done = true;
    });
    // Reading starts with the writer's first write and goes on while it writes, 300 reads at least.
    while (!writer_done && foundation::ReadWholeFile("shared.txt").bytes == "start") {
    }
    int reads = 0, as = 0, bs = 0;
    // Reads continue until there are at least 300 and the writer has finished. Each read must be
    // exactly all of a or all of b, never a mix or a shorter file.
    while (reads < 300 || !writer_done) {
        foundation::WholeFile read = foundation::ReadWholeFile("shared.txt");
        ++reads;
        if (read.bytes == a) {
            ++as;
        } else if (read.bytes == b) {
            ++bs;
        } else {
            ADD_FAILURE() << "read " << read.bytes.size() << " bytes, status " << static_cast<int>(read.status);
            break;
        }
        // Back-to-back shared locks would starve the writer's ten attempts; a real reader reads now and then.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.join();
    EXPECT_EQ(output, "");
    EXPECT_EQ(as + bs, reads);
    // The file ends as b, the content of the 300th write.
    EXPECT_TRUE(test_support::ReadFileBytes("shared.txt") == b);  // the last of the 300 writes
}

}  // namespace
