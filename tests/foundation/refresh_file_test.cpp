// "refresh.txt": whole-line, case-blind matching that keeps every other byte, and the hand-off between
// Fetchley processes appending and a Quillet taking, each in its own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "foundation/refresh_file.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/processes_at_once.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Each test runs in its own current folder; the pause clock counts the pauses made, and the
// recording sink collects the messages the functions send.
class RefreshFileTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
    test_support::PauseClock clock_;
    platform::ScopedClock scoped_{clock_};
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scoped_sink_{sink_};
};

// Marks a table entry as no file, before or after the call.
constexpr const char* kMissing = nullptr;

TEST_F(RefreshFileTest, TakeAndAppendTable) {
    enum class Call { Take, Append };
    struct Case {
        const char* before;  // nullptr: no file
        Call call;
        std::string address;
        bool result;
        const char* after;  // nullptr: still no file
    };
    // Take removes every line equal to the whole address, ignoring case, together with its line
    // end, and reports whether one was removed; "bob\r\nann\r\nBob\r\n" becomes "ann\r\n". In
    // "ann\rbob\r\n\r\ncid" only "bob\r\n" goes, so the lone CR and the empty line stay. An empty
    // address never matches, not even empty lines.
    const Case cases[] = {
        {"ann\r\nbob\r\ncid\r\n", Call::Take, "bob", true, "ann\r\ncid\r\n"},
        {"bob\r\n", Call::Take, "bob", true, ""},
        {"jimbob\r\n", Call::Take, "bob", false, "jimbob\r\n"},  // a tail of a longer address is not it
        {"bobby\r\n", Call::Take, "bob", false, "bobby\r\n"},
        {"BOB\r\n", Call::Take, "bob", true, ""},
        {"bob\r\nann\r\nBob\r\n", Call::Take, "bob", true, "ann\r\n"},
        {"ann\nbob\ncid", Call::Take, "cid", true, "ann\nbob\n"},
        {"ann\rbob\r\n\r\ncid", Call::Take, "bob", true, "ann\r\r\ncid"},  // every other byte kept
        {"ann\r\n", Call::Take, "", false, "ann\r\n"},
        {"\r\n\r\nann\r\n", Call::Take, "", false, "\r\n\r\nann\r\n"},
        {kMissing, Call::Take, "bob", false, kMissing},
        {kMissing, Call::Append, "ann", true, "ann\r\n"},
        {"ann\r\n", Call::Append, "ANN", true, "ann\r\n"},
        {"jbob\r\n", Call::Append, "bob", true, "jbob\r\nbob\r\n"},
        {"ann", Call::Append, "bob", true, "ann\r\nbob\r\n"},
        {"ann\n", Call::Append, "bob", true, "ann\nbob\r\n"},
        {"", Call::Append, "bob", true, "bob\r\n"},
        {"ann\r\n", Call::Append, "", false, "ann\r\n"},
        {"ann\r\n", Call::Append, "x\r\ny", false, "ann\r\n"},
        {"ann\r\n", Call::Append, "x\n", false, "ann\r\n"},
        {kMissing, Call::Append, "", false, kMissing},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.call == Call::Take ? "Take " : "Append ") + "\"" + c.address + "\" on " +
                            (c.before ? "\"" + std::string(c.before) + "\"" : std::string("no file"));
        SCOPED_TRACE(label);
        // Each case starts from its own file, or from none.
        std::filesystem::remove("refresh.txt");
        if (c.before) WriteFileBytes("refresh.txt", c.before);
        // Append adds the address and CRLF unless a line already matches it ignoring case, and
        // still returns true then; a file without a final line end gets CRLF first, so "ann"
        // becomes "ann\r\nbob\r\n". An empty address or one holding CR or LF is refused, and no
        // file is created.
        bool result = c.call == Call::Take ? foundation::TakeRefreshRequest(c.address)
                                           : foundation::AppendRefreshAddress(c.address);
        EXPECT_EQ(result, c.result);
        if (c.after) {
            EXPECT_EQ(ReadFileBytes("refresh.txt"), c.after);
        } else {
            EXPECT_FALSE(std::filesystem::exists("refresh.txt"));
        }
    }
    EXPECT_TRUE(sink_.messages.empty());
    // None of these calls, with the file free, sends a message or pauses.
    EXPECT_EQ(clock_.Pauses(), 0);
}

// Take removes the address completely, so a second Take finds nothing and a later Append lists it
// once again.
TEST_F(RefreshFileTest, AppendAfterTakeListsTheAddressAgain) {
    EXPECT_TRUE(foundation::AppendRefreshAddress("ann"));
    EXPECT_TRUE(foundation::TakeRefreshRequest("ann"));
    EXPECT_FALSE(foundation::TakeRefreshRequest("ann"));
    EXPECT_TRUE(foundation::AppendRefreshAddress("ann"));
    EXPECT_EQ(ReadFileBytes("refresh.txt"), "ann\r\n");
}

TEST_F(RefreshFileTest, LockNeverHadLeavesTheFileAndTellsTheSink) {
    WriteFileBytes("refresh.txt", "ann\r\n");
    test_support::LockHolder holder(test_support::PythonLockfHolder("refresh.txt", true));
    // With another process keeping its lock, Append pauses nine times, then fails, reports to the
    // sink and leaves the file as it was.
    EXPECT_FALSE(foundation::AppendRefreshAddress("bob"));
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"Could not open refresh.txt"});
    EXPECT_EQ(clock_.Pauses(), 9);
    EXPECT_FALSE(foundation::TakeRefreshRequest("ann"));
    EXPECT_EQ(sink_.messages.size(), 1u);  // taking stays quiet: the timer tries again
    holder.Release();
    EXPECT_EQ(ReadFileBytes("refresh.txt"), "ann\r\n");
}

TEST_F(RefreshFileTest, UnopenableFileTellsTheSink) {
    // A folder at the path cannot be opened as a file; Append reports this and Take simply fails.
    std::filesystem::create_directory("refresh.txt");
    EXPECT_FALSE(foundation::AppendRefreshAddress("bob"));
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"Could not open refresh.txt"});
    EXPECT_FALSE(foundation::TakeRefreshRequest("bob"));
}

TEST_F(RefreshFileTest, TwoAppendersAndATakerLoseNothing) {
    std::vector<std::string> known;
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < 100; ++i) known.push_back(prefix + std::to_string(i));
    }
    // The taker gets every known address, twice over, as its arguments.
    std::vector<std::string> take_argv = {file_peer_PATH, folder_.str(), "take"};
    // The taker walks the known set twice, so it meets addresses as they arrive.
    for (int round = 0; round < 2; ++round) take_argv.insert(take_argv.end(), known.begin(), known.end());

    std::vector<std::vector<std::string>> argvs = {{file_peer_PATH, folder_.str(), "append", "a", "100"},
                                                   {file_peer_PATH, folder_.str(), "append", "b", "100"},
                                                   take_argv};
    // The two appenders and the taker run together; outcomes follow the order of argvs, so the
    // taker's output is outcomes[2].
    const auto outcomes = test_support::RunAtOnce(argvs);
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.status, 0);

    std::multiset<std::string> taken;
    // The taker prints one line per address it took.
    for (const auto& line : test_support::OutputLines(outcomes[2].output)) taken.insert(line);
    std::map<std::string, int> listed;
    std::istringstream file_lines(ReadFileBytes("refresh.txt"));
    // Every remaining line must end with CR before its LF, that is, each entry was written with
    // CRLF.
    for (std::string line; std::getline(file_lines, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        ++listed[line.substr(0, line.size() - 1)];
    }
    EXPECT_EQ(listed.size(), known.size() - taken.size());
    for (const std::string& address : known) {
        SCOPED_TRACE(address);
        EXPECT_LE(taken.count(address), 1u);  // each is appended once, so it can be taken once
        // Each address ends either taken or still listed exactly once, never both and never
        // neither, so nothing is lost or duplicated.
        EXPECT_EQ(listed.count(address) ? listed[address] : 0, taken.count(address) ? 0 : 1);
    }
}

}  // namespace
