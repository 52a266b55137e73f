// Record locks between real processes: a record open in one program is busy for every other one at once,
// and the release never lets two programs hold one record.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/form_dbase.h"
#include "platform/process.h"
#include "tests/foundation/program_folder_fixture.h"
#include "tests/support/lock_holder.h"

using namespace foundation;

namespace {

class RecordLockTest : public test_support::ProgramFolderTest {
protected:
    // LockRecord in a second program: "TRUE" or "FALSE".
    std::string LockElsewhere(const std::string& id) {
        std::string output;
        platform::RunResult result = platform::RunProcessCapture({file_peer_PATH, folder_.str(), "lockrecord", id}, output);
        EXPECT_TRUE(result.Started());
        EXPECT_EQ(result.exit_status, 0) << output;
        return output;
    }
    CFormDBase store_;
};

TEST_F(RecordLockTest, HeldOnceInThisProgramAndBusyForOthers) {
    EXPECT_TRUE(store_.LockRecord("17"));
    EXPECT_TRUE(store_.LockRecord("17"));
    EXPECT_EQ(store_.Locks().HeldCount(), 1u);
    EXPECT_TRUE(Exists("locks/17.txt"));
    EXPECT_EQ(LockElsewhere("17"), "FALSE\n");
    EXPECT_EQ(LockElsewhere("18"), "TRUE\n");

    store_.UnlockRecord("17");
    EXPECT_EQ(store_.Locks().HeldCount(), 0u);
    EXPECT_FALSE(Exists("locks/17.txt"));
    EXPECT_EQ(LockElsewhere("17"), "TRUE\n");
    store_.UnlockRecord("17");  // not held: nothing happens
}

TEST_F(RecordLockTest, ForeignHolderAndLeftoverLockFiles) {
    Put("locks/17.txt", "");
    {
        test_support::LockHolder holder(test_support::PythonLockfHolder(At("locks/17.txt").string(), true));
        EXPECT_FALSE(store_.LockRecord("17"));
        EXPECT_EQ(clock_.TotalSlept().count(), 0);  // one attempt, no waiting
        EXPECT_EQ(store_.Locks().HeldCount(), 0u);
    }
    // A holder that was killed leaves its file behind; it blocks nobody.
    test_support::LockHolder killed({file_peer_PATH, folder_.str(), "holdrecord", "21"});
    EXPECT_FALSE(store_.LockRecord("21"));
    killed.Release();
    EXPECT_TRUE(Exists("locks/21.txt"));
    EXPECT_TRUE(store_.LockRecord("21"));
    EXPECT_TRUE(store_.LockRecord("17"));
}

TEST_F(RecordLockTest, OnlyDecimalIds) {
    EXPECT_FALSE(store_.LockRecord("../x"));
    EXPECT_FALSE(store_.LockRecord(""));
    EXPECT_EQ(store_.Locks().HeldCount(), 0u);
}

TEST_F(RecordLockTest, FourProgramsNeverHoldOneRecordTogether) {
    // Each takes and releases the lock of 17 many times; while holding it, it creates a marker file that
    // must not exist yet, and removes it before the release.
    constexpr int kPrograms = 4;
    std::vector<std::string> outputs(kPrograms);
    std::vector<platform::RunResult> results(kPrograms);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPrograms; ++i) {
        threads.emplace_back([&, i] {
            results[i] = platform::RunProcessCapture({file_peer_PATH, folder_.str(), "lockloop", "17", "300"},
                                                     outputs[i], true);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kPrograms; ++i) {
        ASSERT_TRUE(results[i].Started());
        EXPECT_EQ(results[i].exit_status, 0) << outputs[i];
    }
    EXPECT_FALSE(Exists("marker"));
    EXPECT_FALSE(Exists("locks/17.txt"));
}

}  // namespace
