// The process launcher passes arguments as they are: no shell ever sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace {

// printf reuses the format "%s|" for each remaining argument, so the output is every argument
// followed by '|'; quotes, "$(...)" and ";" arrive literally, so no shell parsed them.
TEST(Process, ArgumentsReachTheProgramUnchanged) {
    std::string output;
    auto result = platform::RunProcessCapture({"printf", "%s|", "a b", "$(touch x)", "; rm -rf /", "\"q\""}, output);
    ASSERT_TRUE(result.Started());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(output, "a b|$(touch x)|; rm -rf /|\"q\"|");
}

TEST(Process, ReportsExitStatusAndStartFailure) {
    EXPECT_EQ(platform::RunProcess({"sh", "-c", "exit 3"}).exit_status, 3);
    auto missing = platform::RunProcess({"/nonexistent/program"});
    ASSERT_FALSE(missing.Started());
    EXPECT_NE(missing.error->message.find("/nonexistent/program"), std::string::npos);
    // StartDetachedProcess returns nullopt on success, so any value here is the reported failure.
    EXPECT_NE(platform::StartDetachedProcess({"/nonexistent/program"}), std::nullopt);
}

TEST(Process, DetachedProcessRunsInItsWorkingDirectory) {
    test_support::TempFolder folder;
    platform::ProcessOptions options;
    options.working_directory = folder.str();
    options.extra_environment = {"LW_MARK=done"};
    // The child writes a temporary file and renames it, so the loop below sees "mark" only once it
    // is complete; relative names resolve in working_directory, and $LW_MARK comes from
    // extra_environment.
    ASSERT_EQ(platform::StartDetachedProcess({"sh", "-c", "echo $LW_MARK > mark.tmp && mv mark.tmp mark"}, options),
              std::nullopt);
    // Waits at most 200 rounds of 10 ms, about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(folder / "mark"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test_support::ReadFileBytes(folder / "mark"), "done\n");
}

}  // namespace

namespace {

TEST(Process, StandardInputReachesTheProgramWhole) {
    struct Case {
        std::string input;
    } cases[] = {{""}, {"a line\n"}, {std::string("with\0nul\r\n", 10)}, {std::string(3 * 1024 * 1024, 'x')}};
    for (const Case& c : cases) {
        platform::ProcessOptions options;
        options.standard_input = c.input;
        std::string output;
        const auto result = platform::RunProcessCapture({"cat"}, output, false, options);
        ASSERT_TRUE(result.Started());
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(output, c.input) << c.input.size();
    }
}

}  // namespace
