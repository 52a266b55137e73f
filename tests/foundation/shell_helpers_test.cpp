// The window-free helpers shared by the desktop and the intake: date texts, numbered CSV files, the outside
// program launcher, shell opening and the mortgage export folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

#include "foundation/date_normalize.h"
#include "foundation/edition_state.h"
#include "foundation/ext_process.h"
#include "foundation/fnma_directory.h"
#include "foundation/numbered_csv_file.h"
#include "foundation/shell_open.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/processes_at_once.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace foundation;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Each case traces one rule. The month is clamped to 1–12, so 13 and 99999999999 both become 12.
// The day is clamped to the month's length with leap years counted: 2/30 gives 28 in 2011 and 29
// in 2012, and 4/31 gives 30. A one- or two-digit year gains 2000, and a missing part becomes 1 or
// 2000. A three-digit year is zero-padded. A dash also separates, so "2011-12-31" reads as month
// 2011, day 12, year 31. Text with dots or no separator stays as it is.
TEST(NormalizeDateText, MonthDayYearTexts) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2/30/2011", "02-28-2011"},  {"2/30/2012", "02-29-2012"},
        {"13/5/11", "12-05-2011"},    {"0/0/", "01-01-2000"},
        {"12/25/1999", "12-25-1999"}, {"2011-12-31", "12-12-2031"},
        {"5.6.7.8", "5.6.7.8"},       {"99999999999/1/1", "12-01-2001"},
        {"4/31/5", "04-30-2005"},     {"1/1/999", "01-01-0999"},
        {"//", "01-01-2000"},         {"12252011", "12252011"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        NormalizeDateText(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    // Only exactly two slashes count; one or three do not.
    EXPECT_TRUE(IsDateWithTwoSeparators("1/2/3"));
    EXPECT_FALSE(IsDateWithTwoSeparators("1/2"));
    EXPECT_FALSE(IsDateWithTwoSeparators("1/2/3/4"));
}

// The temp folder is declared first, so it exists before the current folder moves into it and is
// removed only after the old current folder is back. Every relative path in these tests lands
// inside it.
class ShellHelpersTest : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
};

TEST_F(ShellHelpersTest, NumberedCsvFilesTakeTheFirstFreeName) {
    fs::create_directory("csv");
    // Number 0 is taken, so the first free name is Loan-1. The new file holds only CRLF, and the
    // existing file keeps its bytes.
    WriteFileBytes("csv/Loan-0.csv", "old");
    std::string path;
    ASSERT_TRUE(CreateNumberedCsvFile(path, "Loan"));
    EXPECT_EQ(path, (fs::current_path() / "csv/Loan-1.csv").string());
    EXPECT_EQ(ReadFileBytes(path), "\r\n");
    EXPECT_EQ(ReadFileBytes("csv/Loan-0.csv"), "old");
}

TEST_F(ShellHelpersTest, NumberedCsvFilesRefuseWhatLeavesTheFolder) {
    std::string path = "x";
    // A name that climbs out of the folder fails before anything is made. The path comes back
    // empty rather than keeping its old value.
    EXPECT_FALSE(CreateNumberedCsvFile(path, "../x"));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(fs::exists("csv"));
    // With "csv" a plain file, creation fails and the folder still holds that single entry.
    WriteFileBytes("csv", "a file");
    EXPECT_FALSE(CreateNumberedCsvFile(path, "Loan"));
    EXPECT_EQ(fs::directory_iterator(".") == fs::directory_iterator(), false);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(ShellHelpersTest, TwoProgramsNeverTakeOneCsvName) {
    // Two peer processes each ask for 50 names in the same folder at once. 100 distinct paths and
    // 100 files show that no name was handed out twice.
    const std::vector<std::string> argv = {file_peer_PATH, folder.str(), "csv", "Loan", "50"};
    std::set<std::string> paths;
    for (const auto& outcome : test_support::RunAtOnce({argv, argv})) {
        EXPECT_EQ(outcome.status, 0);
        for (const auto& line : test_support::OutputLines(outcome.output)) paths.insert(line);
    }
    EXPECT_EQ(paths.size(), 100u);
    EXPECT_EQ(std::distance(fs::directory_iterator("csv"), fs::directory_iterator()), 100);
}

TEST_F(ShellHelpersTest, FnmaFolderIsMadeOrKept) {
    // In the bank edition, the first call makes the "fnma" folder and writes its absolute path to
    // fnma.txt. A later call takes whatever fnma.txt names and leaves that file unchanged.
    ScopedEdition bank({.bank_edition = true});
    InitFnmaDirectory();
    EXPECT_EQ(FnmaExportFolder(), (fs::current_path() / "fnma").string());
    EXPECT_TRUE(fs::is_directory("fnma"));
    EXPECT_EQ(ReadFileBytes("fnma.txt"), FnmaExportFolder());

    WriteFileBytes("fnma.txt", "/srv/loans");
    InitFnmaDirectory();
    EXPECT_EQ(FnmaExportFolder(), "/srv/loans");
    EXPECT_EQ(ReadFileBytes("fnma.txt"), "/srv/loans");
}

// Waits until a stand-in has written its record (they run detached).
std::string WaitForFile(const fs::path& path) {
    // Polls every 50 ms for at most 600 rounds, about 30 seconds, then reads whatever is there.
    for (int i = 0; i < 600 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ReadFileBytes(path);
}

// A script file in the program folder.
fs::path Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    WriteFileBytes(name, "#!/bin/sh\n" + body);
    chmod(name.c_str(), mode);
    return fs::current_path() / name;
}

bool IsZombieOrGone(pid_t pid) {
    // In /proc/<pid>/stat, the state letter follows the last ')' and one space. The command name
    // inside the parentheses may itself hold ')', hence rfind. A missing stat file means the
    // process is gone.
    fs::path file = "/proc/" + std::to_string(pid) + "/stat";
    if (!fs::exists(file)) return true;
    std::string stat = ReadFileBytes(file);
    auto close = stat.rfind(')');
    return close != std::string::npos && stat.substr(close + 2, 1) == "Z";
}

TEST_F(ShellHelpersTest, StartFailures) {
    CExtProcess process;
    // A missing program fails with LastError 0, while a present file without execute bits fails
    // with EACCES.
    EXPECT_FALSE(process.Start((fs::current_path() / "missing").string()));
    EXPECT_EQ(process.LastError(), 0);
    auto plain = Script("plain", "exit 0\n", 0644);
    EXPECT_FALSE(process.Start(plain.string()));
    EXPECT_EQ(process.LastError(), EACCES);
}

TEST_F(ShellHelpersTest, StartedProgramsRunUntilTerminated) {
    fs::create_directory("my tools");
    auto script = Script("my tools/sleeper", "exec sleep 300\n");
    // The same path, which has a space in its folder, is tried bare and wrapped in double quotes.
    // Both start the program.
    for (const std::string& path : {script.string(), "\"" + script.string() + "\""}) {
        CExtProcess process;
        ASSERT_TRUE(process.Start(path)) << path;
        EXPECT_TRUE(process.IsStillRunning());
        EXPECT_EQ(process.ProgramFileName(), "sleeper");
        pid_t pid = process.ProcessId();
        process.TerminateIfRunning();
        EXPECT_FALSE(process.IsStillRunning());
        // waitpid returning -1 shows that TerminateIfRunning already reaped the child.
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // reaped: no zombie left
    }
}

TEST_F(ShellHelpersTest, AProgramThatIgnoresTerminationIsKilledAfterTheGraceTime) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    // The script ignores SIGTERM and touches "ready" only after setting that trap, so termination
    // is never sent before the trap holds.
    auto script = Script("stubborn", "trap '' TERM\ntouch ready\nwhile :; do sleep 1; done\n");
    CExtProcess process;
    ASSERT_TRUE(process.Start(script.string()));
    WaitForFile("ready");
    pid_t pid = process.ProcessId();
    process.TerminateIfRunning();
    EXPECT_FALSE(process.IsStillRunning());
    // The grace wait goes through the fake clock, so it takes no real time but must still reach
    // kTerminateGrace before the program is killed.
    EXPECT_GE(clock.TotalSlept(), CExtProcess::kTerminateGrace);
    EXPECT_TRUE(IsZombieOrGone(pid));
}

TEST_F(ShellHelpersTest, DestroyingWithTheTerminateFlagEndsTheProgram) {
    auto script = Script("sleeper", "exec sleep 300\n");
    pid_t pid = 0;
    {
        CExtProcess process;
        process.terminate_on_destroy = true;
        ASSERT_TRUE(process.Start(script.string()));
        pid = process.ProcessId();
    }
    // kill with signal 0 failing means the process no longer exists after the object with
    // terminate_on_destroy went out of scope.
    EXPECT_EQ(kill(pid, 0), -1);
}

TEST_F(ShellHelpersTest, ShellOpenPassesArgumentsAsTheyAre) {
    // "support.exe" runs the script named "support" in the working folder. The script writes one
    // argument per line, then renames the file so the waiter never reads a half-written record.
    Script("support", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > support.args.tmp\nmv support.args.tmp support.args\n");
    // The second argument holds shell syntax and must arrive as one unchanged argument.
    ASSERT_TRUE(ShellOpenInWorkingDirectory("support.exe", {"temp/src0.htm", "x; rm y $(id)"}));
    EXPECT_EQ(WaitForFile("support.args"), "temp/src0.htm\nx; rm y $(id)\n");
    EXPECT_FALSE(fs::exists("y"));
    EXPECT_FALSE(ShellOpenInWorkingDirectory("absent.exe", {}));

    // Any other file goes to xdg-open, first on PATH, as one argument.
    fs::create_directory("bin");
    Script("bin/xdg-open", "printf '%s\\n' \"$#\" \"$@\" > \"$PWD/open.args.tmp\"\nmv \"$PWD/open.args.tmp\" \"$PWD/open.args\"\n");
    std::string old_path = std::getenv("PATH");
    // The local xdg-open goes first on PATH. PATH is restored before any check, so a failing
    // expectation still leaves it as it was.
    setenv("PATH", ((fs::current_path() / "bin").string() + ":" + old_path).c_str(), 1);
    bool opened = ShellOpenInWorkingDirectory("temp/src1.pdf $(id);x", {});
    std::string record = WaitForFile("open.args");
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_TRUE(opened);
    // The leading "1" is the argument count, so the whole name, spaces and shell syntax included,
    // reached xdg-open as a single argument.
    EXPECT_EQ(record, "1\ntemp/src1.pdf $(id);x\n");
}

}  // namespace
