// The record id counter "appids.txt": ids stay unique while several programs take them, and a damaged
// counter never hands out an id that a record or attachment already uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/record_ids.h"
#include "platform/process.h"
#include "tests/foundation/program_folder_fixture.h"
#include "tests/support/lock_holder.h"

using namespace foundation;

namespace {

class RecordIdTest : public test_support::ProgramFolderTest {};

TEST_F(RecordIdTest, NextIdFromTheCounterFile) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // none: no file
        std::vector<std::string> present;   // records and attachments already there
        std::string id;
        std::string after;
    };
    // The counter holds the last issued id: the next id is one more, and the file is rewritten to
    // hold just that number and CRLF, so "9" becomes "10\r\n" and longer old content is cut.
    const Case cases[] = {
        {"missing", std::nullopt, {}, "1", "1\r\n"},
        {"41", "41\r\n", {}, "42", "42\r\n"},
        {"empty", "", {}, "1", "1\r\n"},
        {"no line end", "9", {}, "10", "10\r\n"},
        {"longer old content is cut", "7\r\n0000000000\r\n", {}, "8", "8\r\n"},
        {"99 to 100", "99\r\n", {}, "100", "100\r\n"},
        // A counter that is no number restarts at 0, and every id in use is passed over.
        {"abc", "abc\r\n", {"data/Loan/1/", "data/New-Apps/2.txt", "attachments/3.att"}, "4", "4\r\n"},
        {"in use past the counter", "5\r\n", {"data/Visa/6/", "data/Loan/7/app.txt"}, "8", "8\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from only its own files, since ids in use under data and attachments
        // change the result.
        std::filesystem::remove_all(At("data"));
        std::filesystem::remove_all(At("attachments"));
        std::filesystem::remove(At("appids.txt"));
        if (c.before) Put("appids.txt", *c.before);
        for (const std::string& path : c.present) {
            // A trailing slash marks a record folder; other paths become files.
            if (path.ends_with('/')) MakeFolder(path);
            else Put(path, "x");
        }
        // A new counter per case, so the last issued id comes only from this call.
        RecordIdCounter counter;
        std::string id;
        EXPECT_TRUE(counter.TakeNextRecordId(id));
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(counter.LastIssuedRecordId(), c.id);
        EXPECT_EQ(Read("appids.txt"), c.after);
    }
}

// After a success, a failure clears both the returned id and the remembered last one, rather than
// leaving the earlier "1".
TEST_F(RecordIdTest, FailureIssuesNothingAndForgetsTheLastId) {
    RecordIdCounter counter;
    std::string id;
    ASSERT_TRUE(counter.TakeNextRecordId(id));
    ASSERT_EQ(counter.LastIssuedRecordId(), "1");

    std::filesystem::remove(At("appids.txt"));
    // A folder in the counter's place cannot be opened as a file; the failed call leaves it as it
    // is.
    MakeFolder("appids.txt");
    EXPECT_FALSE(counter.TakeNextRecordId(id));
    EXPECT_EQ(id, "");
    EXPECT_EQ(counter.LastIssuedRecordId(), "");
    EXPECT_TRUE(std::filesystem::is_directory(At("appids.txt")));
}

TEST_F(RecordIdTest, CounterHeldByAnotherProgramPastTheRetries) {
    Put("appids.txt", "41\r\n");
    test_support::LockHolder holder(test_support::PythonLockfHolder(At("appids.txt").string(), true));
    RecordIdCounter counter;
    std::string id;
    // While another process holds the counter's lock, the call waits through its retries and then
    // fails without issuing an id or changing the file.
    EXPECT_FALSE(counter.TakeNextRecordId(id));
    EXPECT_EQ(counter.LastIssuedRecordId(), "");
    EXPECT_GT(clock_.TotalSlept().count(), 0);  // it did wait through the retries
    holder.Release();
    EXPECT_EQ(Read("appids.txt"), "41\r\n");
    EXPECT_TRUE(counter.TakeNextRecordId(id));
    EXPECT_EQ(id, "42");
}

TEST_F(RecordIdTest, FourProgramsTakeDistinctIds) {
    constexpr int kPrograms = 4, kIdsEach = 250;
    std::vector<std::string> outputs(kPrograms);
    std::vector<platform::RunResult> results(kPrograms);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPrograms; ++i) {
        // The threads only let the four peer programs run at once; each thread writes only its own
        // slot of outputs and results.
        threads.emplace_back([&, i] {
            results[i] = platform::RunProcessCapture(
                {file_peer_PATH, folder_.str(), "ids", std::to_string(kIdsEach)}, outputs[i], true);
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<long> ids;
    for (int i = 0; i < kPrograms; ++i) {
        ASSERT_TRUE(results[i].Started());
        ASSERT_EQ(results[i].exit_status, 0) << outputs[i];
        // Each program prints its ids as whitespace-separated numbers.
        std::istringstream lines(outputs[i]);
        long id;
        while (lines >> id) ids.insert(id);
    }
    // 1000 distinct ids with smallest 1 and largest 1000 means no id was issued twice and none was
    // skipped, and the counter ends on the last one.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kPrograms * kIdsEach));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), kPrograms * kIdsEach);
    EXPECT_EQ(Read("appids.txt"), "1000\r\n");
}

}  // namespace
