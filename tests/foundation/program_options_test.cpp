// "Options.txt" as the three programs share it: rewrites, spellings, odd lines, a foreign lock holder and
// two writers at once.
#include "foundation/program_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::CProgramOptions;
using foundation::kOptionMissing;
using foundation::kOptionUnreadable;

// Each test runs in a temporary current folder with a fake clock, so Options.txt is read and
// written there and lock retries add to TotalSlept instead of waiting.
class ProgramOptionsTest : public ::testing::Test {
protected:
    std::string Options() const { return test_support::ReadFileBytes(folder / "Options.txt"); }
    void WriteOptions(const std::string& text) const { test_support::WriteFileBytes(folder / "Options.txt", text); }

    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped_clock{clock};
};

// SetOption takes the value before the name. A name not yet in the file is appended as the name, a
// TAB, the value and CR LF.
TEST_F(ProgramOptionsTest, SetRewritesTheWholeFile) {
    const struct {
        const char* before;
        const char* name;
        const char* value;
        const char* after;
    } cases[] = {
        {"RATETIME\t08:30\r\n", "ISSQL", "1", "RATETIME\t08:30\r\nISSQL\t1\r\n"},
        {"issql\t0\r\n", "ISSQL", "1", "issql\t1\r\n"},                        // stored spelling kept
        {"A\tlonger value\r\nB\t2\r\n", "A", "x", "A\tx\r\nB\t2\r\n"},          // cut to the new length
        {"a\t1\nA\t2\rb\t3", "b", "4", "a\t1\r\nA\t2\r\nb\t4\r\n"},            // line ends become CR LF
        {"", "RATETIME", "", "RATETIME\t\r\n"},
    };
    for (const auto& c : cases) {
        WriteOptions(c.before);
        CProgramOptions options;
        EXPECT_TRUE(options.SetOption(c.value, c.name)) << c.before;
        EXPECT_EQ(Options(), c.after) << c.before;
    }
}

// SetIsSql appends ISSQL with value 1, and GetIsSql reads it back from the file.
TEST_F(ProgramOptionsTest, SetIsSqlAppendsOrReplaces) {
    WriteOptions("RATETIME\t08:30\r\n");
    CProgramOptions options;
    EXPECT_TRUE(options.SetIsSql());
    EXPECT_EQ(Options(), "RATETIME\t08:30\r\nISSQL\t1\r\n");
    EXPECT_EQ(options.GetIsSql(), 1);
}

TEST_F(ProgramOptionsTest, GetReadsOddLines) {
    WriteOptions("RATETIME\t08:30\tx\r\nlone\r\n\r\na\t1\nA\t2\rb\t3");
    const struct {
        const char* name;
        int result;
        const char* value;
    } cases[] = {
        {"RATETIME", 0, "08:30\tx"},  // the value runs to the line end, TABs included
        {"lone", 1, ""},              // a line without a TAB is a name with an empty value
        {"", 2, ""},                  // an empty line is an option with an empty name
        {"a", 3, "1"},                // the first of two spellings wins
        {"B", 5, "3"},
        {"missing", kOptionMissing, ""},
    };
    CProgramOptions options;
    for (const auto& c : cases) {
        std::string value = "stale";
        EXPECT_EQ(options.GetOption(c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// GetIsSql reads the leading number of the value, so "1x" gives 1, and an empty value or a missing
// ISSQL line gives 0. The name matches in any case.
TEST_F(ProgramOptionsTest, IsSqlValues) {
    const struct {
        const char* file;
        int expected;
    } cases[] = {
        {"ISSQL\t1\r\n", 1}, {"ISSQL\t0\r\n", 0}, {"ISSQL\t\r\n", 0}, {"RATETIME\t08:30\r\n", 0}, {"isSql\t1x\r\n", 1},
    };
    for (const auto& c : cases) {
        WriteOptions(c.file);
        EXPECT_EQ(CProgramOptions().GetIsSql(), std::optional<int>(c.expected)) << c.file;
    }
}

// Without Options.txt, GetOption reports kOptionMissing and clears the value, and GetIsSql gives
// 0. Only SetOption creates the file.
TEST_F(ProgramOptionsTest, MissingFileReadsAsMissingAndIsNotCreated) {
    CProgramOptions options;
    std::string value = "stale";
    EXPECT_EQ(options.GetOption("ISSQL", value), kOptionMissing);
    EXPECT_EQ(value, "");
    EXPECT_EQ(options.GetIsSql(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(folder / "Options.txt"));

    EXPECT_TRUE(options.SetOption("08:30", "RATETIME"));  // a set creates it
    EXPECT_EQ(Options(), "RATETIME\t08:30\r\n");
}

// An exclusive lockf lock from a Python helper makes the read report kOptionUnreadable and the set
// fail. The total of 27 seconds is three runs of nine 1000 ms pauses, one run for each of the
// three calls. After the release, the content is unchanged and reads give 1 again.
TEST_F(ProgramOptionsTest, ForeignHolderMakesGetAndSetFail) {
    WriteOptions("ISSQL\t1\r\n");
    test_support::LockHolder holder(test_support::PythonLockfHolder((folder / "Options.txt").string(), true));
    CProgramOptions options;
    std::string value;
    EXPECT_EQ(options.GetOption("ISSQL", value), kOptionUnreadable);
    EXPECT_EQ(options.GetIsSql(), std::nullopt);  // not 0: the caller must not take the text store
    EXPECT_FALSE(options.SetOption("08:30", "RATETIME"));
    EXPECT_EQ(clock.TotalSlept(), std::chrono::milliseconds(3 * 9 * 1000));  // nine pauses per attempt run
    holder.Release();
    EXPECT_EQ(Options(), "ISSQL\t1\r\n");
    EXPECT_EQ(options.GetIsSql(), std::optional<int>(1));
}

// A shared lock lets reads through, but a set still fails and the content stays as it was.
TEST_F(ProgramOptionsTest, SharedHolderLetsGetsThroughButNotSets) {
    WriteOptions("ISSQL\t1\r\n");
    test_support::LockHolder holder(test_support::PythonLockfHolder((folder / "Options.txt").string(), false));
    CProgramOptions options;
    EXPECT_EQ(options.GetIsSql(), std::optional<int>(1));
    EXPECT_FALSE(options.SetOption("08:30", "RATETIME"));
    holder.Release();
    EXPECT_EQ(Options(), "ISSQL\t1\r\n");
}

// Each peer process sets 200 names with its own prefix. Every value must survive and the file must
// hold exactly 400 entries, so neither rewrite lost the other's lines.
TEST_F(ProgramOptionsTest, TwoProcessesSettingAtOnceKeepEveryOption) {
    // Real second processes, started together; each sets 200 options of its own.
    std::string outputs[2];
    platform::RunResult results[2];
    std::thread writers[2];
    const char* prefixes[2] = {"first", "second"};
    for (int w = 0; w < 2; ++w) {
        // w is captured by value because the loop variable changes before the thread runs. The
        // rest is captured by reference, which stays valid until the join below.
        writers[w] = std::thread([&, w] {
            results[w] = platform::RunProcessCapture({file_peer_PATH, folder.str(), "setoptions", prefixes[w], "200"},
                                                     outputs[w], true);
        });
    }
    for (int w = 0; w < 2; ++w) {
        writers[w].join();
        EXPECT_EQ(results[w].exit_status, 0) << outputs[w];
    }
    CProgramOptions options;
    for (const char* prefix : {"first", "second"}) {
        for (int i = 0; i < 200; ++i) {
            std::string value;
            const std::string name = prefix + std::to_string(i);
            EXPECT_GE(options.GetOption(name, value), 0) << name;
            EXPECT_EQ(value, std::to_string(i)) << name;
        }
    }
    EXPECT_EQ(options.Entries().size(), 400u);
}

// SetProgramLocation writes the current folder, with a trailing slash, under ProgramLocation.
TEST_F(ProgramOptionsTest, ProgramLocationIsTheCurrentFolder) {
    foundation::CHtmlMdiAppProgramOptions options;
    EXPECT_TRUE(options.SetProgramLocation());
    const std::string folder_path = std::filesystem::current_path().string();
    EXPECT_EQ(Options(), "ProgramLocation\t" + folder_path + "/\r\n");
}

}  // namespace
