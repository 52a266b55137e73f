// The fetchley program as a real process: start-up refusals, --once, one instance per folder, and the stop signals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/file_times.h"
#include "services/fetchley/rate_schedule.h"
#include "tests/services/fetchley_fixture.h"
#include "tests/services/fetchley_process.h"
#include "tests/support/peers.h"
#include "tests/support/temp_folder.h"

namespace {

using fetchley_test::CompleteSettings;
using fetchley_test::FetchleyProcess;
using fetchley_test::WriteCompanyWebSite;
using fetchley_test::WriteEmailSettings;
using fetchley_test::WriteOption;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

// Waits until the process holds the folder: "fetchley.lock" names it (its first pass follows at once).
bool WaitUntilHolding(FetchleyProcess& process, const TempFolder& folder) {
    // Gives up after 30 s or as soon as the process has ended, so a fetchley that exits at
    // start-up returns false at once instead of waiting out the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The lock file must hold exactly this process's pid and a newline; a lock naming another pid,
    // or one still half written, does not count as held.
    const std::string expected = std::to_string(process.pid()) + "\n";
    while (std::chrono::steady_clock::now() < deadline && process.Running()) {
        std::error_code ignored;
        // exists is asked with an error code, so a failed check counts as no lock yet rather than
        // throwing; only then is the file read.
        if (std::filesystem::exists(folder / "fetchley.lock", ignored) &&
            ReadFileBytes(folder / "fetchley.lock") == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Settings whose form mailbox is the Dovecot peer's.
mail::CFormEmailParameters SettingsFor(const test_support::Pop3Peer& pop3) {
    // Only the form mailbox fields are replaced, so a start-up that got past its checks would log
    // in to the peer with the peer's own user and password.
    auto settings = CompleteSettings();
    settings.FormPop3Server = "127.0.0.1:" + std::to_string(pop3.port);
    settings.FormUser = pop3.user;
    settings.FormPassword = pop3.password;
    return settings;
}

TEST(FetchleyProcess, StartUpRefusalsEndWithTheirMessage) {
    // One mail waits in the form mailbox: a refused start-up never logs in to take it.
    auto pop3 = test_support::StartPop3Peer();
    // One mail is delivered before any case runs; the checks after the loop find it still there
    // and no login in the log, which shows that no refused case reached the mailbox.
    pop3->Deliver("To: forms@example.test\r\nSubject: Form Received\r\n\r\nName: Ann Lee\r\n");
    const test_support::Pop3Peer& mailbox = *pop3;
    // Each case has a name for SCOPED_TRACE, a preparation of the program folder, and the exact
    // output the refusal must print.
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> prepare;
        const char* message;
    } cases[] = {
        {"no email.dat", [](const TempFolder&) {},
         "Your email information for the internet forms must be configured in the main program.\n"},
        {"email.dat with an empty first field",
         [&](const TempFolder& f) {
             auto settings = SettingsFor(mailbox);
             // Every other setting stays complete, so the empty first field alone causes the
             // refusal.
             settings.FormPop3Server.clear();
             WriteEmailSettings(f.path(), settings);
         },
         "Your email information for the internet forms must be configured in the main program.\n"},
        {"email.dat longer than any settings",
         [](const TempFolder& f) { WriteFileBytes(f / "email.dat", std::string(20000, 'x')); },
         "Your email information for the internet forms must be configured in the main program.\n"},
        {"ISSQL 1 and a data source name file naming no data source",
         [&](const TempFolder& f) {
             WriteEmailSettings(f.path(), SettingsFor(mailbox));
             WriteOption(f.path(), "ISSQL", "1");
             // ISSQL is 1 and the data source name file names a data source that does not exist,
             // so the settings pass but the database cannot be opened.
             WriteFileBytes(f / "VexilSQL.dat", "NoSuchDataSource\r\n");
         },
         "Could not open SQL database.\n"},
        {"Options.txt that cannot be read",
         [&](const TempFolder& f) {
             WriteEmailSettings(f.path(), SettingsFor(mailbox));
             // A folder named Options.txt makes the path exist while it still cannot be read as a
             // file.
             std::filesystem::create_directory(f / "Options.txt");
         },
         "Could not read Options.txt.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh program and settings folders per case keep one case's files from reaching the
        // next.
        TempFolder folder;
        TempFolder settings;
        c.prepare(folder);
        // --once makes a start that was wrongly accepted end after one cycle instead of running
        // on.
        FetchleyProcess fetchley(folder, settings, {"--once"});
        EXPECT_EQ(fetchley.Wait(), 1);
        EXPECT_EQ(fetchley.Output(), c.message);
        // RATETIME.date is written by the rate job, so its absence shows that no cycle ran.
        EXPECT_FALSE(std::filesystem::exists(folder / "RATETIME.date"));
    }
    // Dovecot logs each login with "Login:", so finding none proves that no case logged in.
    EXPECT_EQ(ReadFileBytes(pop3->folder / "dovecot.log").find("Login:"), std::string::npos);
    EXPECT_EQ(pop3->MailCount(), 1u);
}

TEST(FetchleyProcess, OnceRunsOneCycleWithTheDueRateJobAndExits) {
    TempFolder folder;
    TempFolder settings;
    WriteEmailSettings(folder.path(), CompleteSettings());
    WriteCompanyWebSite(folder.path(), "www.example.test");
    // The rate time 00:00 is already past at any time of day, so the one cycle that --once runs
    // includes the rate job.
    WriteOption(folder.path(), "RATETIME", "00:00");  // due at any time of day
    std::filesystem::create_directory(folder / "temp");
    WriteFileBytes(folder / "temp" / "old.htm", "x");
    WriteFileBytes(folder / "temp" / "new.htm", "x");
    // old.htm is backdated six days and new.htm keeps the current time; the job must remove only
    // the old one.
    ASSERT_TRUE(platform::WriteFileTimes((folder / "temp" / "old.htm").string(), std::time(nullptr) - 6 * 86400));

    // The times before and after the run bracket it, so the saved date matches one of them even
    // when the run crosses midnight.
    const std::time_t before = std::time(nullptr);
    FetchleyProcess fetchley(folder, settings, {"--once"});
    EXPECT_EQ(fetchley.Wait(), 0);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(fetchley.Output(), "");
    const std::string state = ReadFileBytes(folder / "RATETIME.date");
    const std::string date = state.substr(0, state.find('\n'));
    EXPECT_TRUE(date == fetchley::FormatScheduleDate(before) || date == fetchley::FormatScheduleDate(after)) << state;
    // Exactly 15 bytes: 9 for the date, 1 for the newline after it, and 5 after that.
    EXPECT_EQ(state.size(), 9u + 1u + 5u) << state;
    EXPECT_FALSE(std::filesystem::exists(folder / "temp" / "old.htm"));
    EXPECT_TRUE(std::filesystem::exists(folder / "temp" / "new.htm"));
}

TEST(FetchleyProcess, SecondInstanceInTheSameFolderIsRefusedAndTheFirstRunsOn) {
    TempFolder folder;
    TempFolder settings;
    WriteEmailSettings(folder.path(), CompleteSettings());
    FetchleyProcess first(folder, settings);
    // The first instance must hold the lock before the second starts, or the second could take the
    // folder itself.
    ASSERT_TRUE(WaitUntilHolding(first, folder)) << first.Output();

    // --once keeps the second from running on if it were wrongly let in.
    FetchleyProcess second(folder, settings, {"--once"});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Output(), "Fetchley is already running in this folder.\n");
    EXPECT_TRUE(first.Running());
    // The refused instance leaves the lock file as the first one wrote it.
    EXPECT_EQ(ReadFileBytes(folder / "fetchley.lock"), std::to_string(first.pid()) + "\n");

    // Another folder is another service.
    TempFolder other;
    WriteEmailSettings(other.path(), CompleteSettings());
    // The same settings folder but a different program folder succeeds, so the lock is held per
    // program folder.
    FetchleyProcess elsewhere(other, settings, {"--once"});
    EXPECT_EQ(elsewhere.Wait(), 0) << elsewhere.Output();

    // SIGTERM to the long-running first instance ends it with status 0 and no output.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(first.Output(), "");
}

TEST(FetchleyProcess, StopSignalWhileSleepingEndsItCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        TempFolder settings;
        WriteEmailSettings(folder.path(), CompleteSettings());
        FetchleyProcess fetchley(folder, settings);
        // Waiting for the lock sends the signal after start-up, while the process is in its sleep
        // between passes.
        ASSERT_TRUE(WaitUntilHolding(fetchley, folder)) << fetchley.Output();
        fetchley.Signal(signal);
        // Well within the 300 s sleep: the sleep ends at the signal.
        EXPECT_EQ(fetchley.Wait(std::chrono::seconds(60)), 0);
        EXPECT_EQ(fetchley.Output(), "");

        // The folder is free again.
        FetchleyProcess next(folder, settings, {"--once"});
        // A new --once run exits with 0 only if the stopped instance released the folder.
        EXPECT_EQ(next.Wait(), 0) << next.Output();
    }
}

}  // namespace
