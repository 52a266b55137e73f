// Fetchley's loop in process, on the injectable clock: the daily rate job, the purge of "temp", the cycle
// pacing, the hand-off of notified addresses and the stop request.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/edition_state.h"
#include "foundation/form_page_lookup.h"
#include "foundation/form_template.h"
#include "platform/clock.h"
#include "platform/file_times.h"
#include "platform/message_sink.h"
#include "services/fetchley/fetchley_app.h"
#include "services/fetchley/rate_schedule.h"
#include "services/fetchley/stop_request.h"
#include "tests/services/fetchley_fixture.h"
#include "tests/support/current_folder.h"
#include "tests/support/local_time_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace fetchley;
using fetchley_test::CompleteSettings;
using fetchley_test::WriteCompanyWebSite;
using fetchley_test::WriteEmailSettings;
using fetchley_test::WriteOption;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// A program folder as the current directory, a recording message sink and no stop request left over.
class FetchleyLoop : public ::testing::Test {
protected:
    // The stop request is shared by every app in the process, so it is cleared on both ends; a
    // stop left by one test would otherwise end the next test's loop after its first pass.
    FetchleyLoop() : current_(folder_.path()), sink_scope_(sink_) { ClearStopRequest(); }
    ~FetchleyLoop() override { ClearStopRequest(); }

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
    std::string Read(const std::string& name) const { return ReadFileBytes(folder_ / name); }

    // Counts the rate-page runs and answers with `failure`.
    RatePagePublisher RecordingPublisher(std::string failure = "") {
        // Stands in for the rate-page upload. It keeps the FTP user and web site it was handed, so
        // tests can tell which settings the job read, and returns `failure`; the empty default
        // reports nothing, while a non-empty text reaches the message sink.
        return [this, failure](const mail::CFormEmailParameters& settings, const foundation::CCompanyData& company) {
            ++published_;
            published_ftp_user_ = settings.FtpUser;
            published_web_site_ = company.info.web_site;
            return failure;
        };
    }

    // The folder is declared before the current-folder scope, so it exists when that scope
    // switches into it and is removed only after the scope has switched back; the sink likewise
    // precedes its scope.
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder current_;
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink sink_scope_;
    int published_ = 0;
    std::string published_ftp_user_;
    std::string published_web_site_;
};

// Records when each pass starts, takes `pass_seconds` of clock time, and asks for a stop after `passes`.
class TimedIntake final : public FetchleyIntakePass {
public:
    TimedIntake(platform::FakeClock& clock, int passes, int pass_seconds)
        : clock_(clock), passes_(passes), pass_seconds_(pass_seconds) {}
    // The start time is read before the clock is advanced, so the gap between two starts is the
    // pass's own length plus whatever the loop slept after it.
    void RunPass(const FetchleyIntakeContext&) override {
        starts.push_back(platform::NowSeconds());
        clock_.Advance(std::chrono::seconds(pass_seconds_));
        // With `passes_` at zero the count never matches, so this intake never stops the loop
        // itself.
        if (static_cast<int>(starts.size()) == passes_) RequestStop();
    }
    std::vector<std::int64_t> starts;

private:
    platform::FakeClock& clock_;
    int passes_;
    int pass_seconds_;
};

// The job is due once the clock has reached RATETIME and the date part of "RATETIME.date", its
// text up to the first LF, differs from today's. The time written is the run time plus 30 minutes:
// 10:00 gives 10:30, 17:02 gives 17:32 and 23:50 gives 00:20 with the date unchanged.
TEST_F(FetchleyLoop, RateJobRunsOnceADayAtOrAfterRatetime) {
    const struct Case {
        const char* ratetime;
        int hour;
        int minute;
        std::optional<std::string> before;  // "RATETIME.date" before the cycle
        bool job;
        std::optional<std::string> after;   // none: no file; equal to `before`: unchanged
    } cases[] = {
        {"9:30", 10, 0, std::nullopt, false, std::nullopt},  // four characters
        {"09:30", 10, 0, std::nullopt, true, "1211/2026\n10:30"},
        {"17:00", 16, 59, std::nullopt, false, std::nullopt},
        {"17:00", 17, 2, std::nullopt, true, "1211/2026\n17:32"},
        {"17:00", 17, 7, "1211/2026\n17:32", false, "1211/2026\n17:32"},  // ran today already
        {"17:00", 17, 2, "1210/2026\n17:32", true, "1211/2026\n17:32"},   // ran yesterday
        {"17:00", 17, 2, "1211/2026", false, "1211/2026"},                // no LF: the whole text is the date
        {"17:00", 17, 2, "", true, "1211/2026\n17:32"},                   // an empty file is no run
        {"23:45", 23, 50, std::nullopt, true, "1211/2026\n00:20"},        // the time part wraps, the date not
        {"00:00", 0, 0, std::nullopt, true, "1211/2026\n00:30"},
        {"", 12, 0, std::nullopt, false, std::nullopt},
    };
    WriteEmailSettings(folder_.path(), CompleteSettings());
    WriteCompanyWebSite(folder_.path(), "www.example.test");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("RATETIME ") + c.ratetime + " at " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute));
        // Removed for every case, so a file written by one case never decides the next.
        std::filesystem::remove(folder_ / "RATETIME.date");
        if (c.before) WriteFileBytes(folder_ / "RATETIME.date", *c.before);
        WriteOption(folder_.path(), "RATETIME", c.ratetime);
        // Each case gets its own clock at the case's hour and minute, installed only while that
        // case runs.
        auto clock = test_support::ClockAtLocalTime(12, 11, 2026, c.hour, c.minute, 0);
        platform::ScopedClock clock_scope(clock);
        published_ = 0;
        // No intake is given, so the cycle runs only the rate job and its checks.
        CFetchleyApp app(FetchleyCollaborators{nullptr, RecordingPublisher(), {}});
        app.RunCycle();
        EXPECT_EQ(published_, c.job ? 1 : 0);
        if (c.after) EXPECT_EQ(Read("RATETIME.date"), *c.after);
        else EXPECT_FALSE(Exists("RATETIME.date"));
    }
    // Across all cases only the four-character "9:30" is noted; the empty RATETIME starts no job
    // and is passed over in silence.
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"RATETIME must be hh:mm: 9:30"});
}

TEST_F(FetchleyLoop, MalformedRatetimeIsNotedOnceAndStartsNoJob) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    WriteCompanyWebSite(folder_.path(), "www.example.test");
    auto clock = test_support::ClockAtLocalTime(12, 11, 2026, 12, 0, 0);
    platform::ScopedClock clock_scope(clock);
    CFetchleyApp app(FetchleyCollaborators{nullptr, RecordingPublisher(), {}});
    // The same app runs every cycle here, so what it has already noted is remembered from one
    // cycle to the next.
    for (const char* value : {"25:00", "ab:cd", "12:60", "12-00", "9:30"}) {
        WriteOption(folder_.path(), "RATETIME", value);
        app.RunCycle();
        app.RunCycle();  // the same value again: no second note
    }
    WriteOption(folder_.path(), "RATETIME", "25:00");
    app.RunCycle();  // seen before, in another cycle
    EXPECT_EQ(published_, 0);
    EXPECT_FALSE(Exists("RATETIME.date"));
    // One note for each distinct value, in the order first seen: "25:00" and "12:60" are out of
    // range, "ab:cd" is not numeric, "12-00" lacks the colon and "9:30" lacks a digit. Returning
    // to "25:00" adds nothing, so earlier values are remembered, not only the last one.
    EXPECT_EQ(sink_.messages, (std::vector<std::string>{
                                  "RATETIME must be hh:mm: 25:00", "RATETIME must be hh:mm: ab:cd",
                                  "RATETIME must be hh:mm: 12:60", "RATETIME must be hh:mm: 12-00",
                                  "RATETIME must be hh:mm: 9:30"}));
}

TEST_F(FetchleyLoop, DueJobPurgesOldFilesOfTempOnly) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    WriteCompanyWebSite(folder_.path(), "www.example.test");
    // At 17:02 with RATETIME 17:00 the job is due, so the purge runs with it.
    auto clock = test_support::ClockAtLocalTime(12, 11, 2026, 17, 2, 0);
    platform::ScopedClock clock_scope(clock);
    const std::int64_t now = platform::NowSeconds();
    // The ages bracket the purge limit: six-day-old entries are removed, four-day-old ones kept.
    const std::int64_t six_days_ago = now - 6 * 86400;
    const std::int64_t four_days_ago = now - 4 * 86400;

    std::filesystem::create_directories(folder_ / "temp" / "sub");
    const struct {
        const char* name;
        std::int64_t time;
    } files[] = {{"temp/old.htm", six_days_ago}, {"temp/new.htm", four_days_ago},
                 {"temp/sub/inner.htm", six_days_ago}, {"target.htm", four_days_ago}};
    for (const auto& f : files) {
        WriteFileBytes(folder_ / f.name, "x");
        ASSERT_TRUE(platform::WriteFileTimes((folder_ / f.name).string(), f.time));
    }
    // The subfolder is made old as well, yet its equally old file survives below, so only entries
    // directly in "temp" are judged.
    ASSERT_TRUE(platform::WriteFileTimes((folder_ / "temp" / "sub").string(), six_days_ago));
    // Old links, judged by their own time: to a recent file and to a folder outside "temp".
    std::filesystem::create_directory(folder_ / "elsewhere");
    std::filesystem::create_symlink(folder_ / "target.htm", folder_ / "temp" / "old-link.htm");
    std::filesystem::create_directory_symlink(folder_ / "elsewhere", folder_ / "temp" / "old-folder-link");
    const timespec link_times[2] = {{six_days_ago, 0}, {six_days_ago, 0}};
    for (const char* link : {"temp/old-link.htm", "temp/old-folder-link"}) {
        // AT_SYMLINK_NOFOLLOW dates the links themselves, leaving the recent target file and the
        // outside folder with their own times.
        ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / link).c_str(), link_times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // No due job, nothing purged.
    WriteOption(folder_.path(), "RATETIME", "");
    // With RATETIME empty the job is not due, and the old file proves the purge runs only as part
    // of the job.
    CFetchleyApp(FetchleyCollaborators{nullptr, RecordingPublisher(), {}}).RunCycle();
    EXPECT_TRUE(Exists("temp/old.htm"));

    WriteOption(folder_.path(), "RATETIME", "17:00");
    CFetchleyApp(FetchleyCollaborators{nullptr, RecordingPublisher(), {}}).RunCycle();
    EXPECT_EQ(published_, 1);
    EXPECT_FALSE(Exists("temp/old.htm"));
    EXPECT_TRUE(Exists("temp/new.htm"));
    EXPECT_TRUE(Exists("temp/sub/inner.htm"));
    // The links are gone though one points to a four-day-old file, while their targets outside
    // "temp" stay.
    EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "temp" / "old-link.htm"));
    EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "temp" / "old-folder-link"));
    EXPECT_TRUE(Exists("target.htm"));
    EXPECT_TRUE(Exists("elsewhere"));
}

// Each case blanks one required value, the last the company's web site in "company.txt"; the job
// is then skipped with one message, but "RATETIME.date" is still written, so it is not tried again
// until the next day.
TEST_F(FetchleyLoop, IncompleteSettingsSkipTheUploadButRecordTheRun) {
    const struct {
        const char* what;
        void (*blank)(mail::CFormEmailParameters&);
        const char* web_site;
    } cases[] = {
        {"FtpPassword", [](mail::CFormEmailParameters& s) { s.FtpPassword.clear(); }, "www.example.test"},
        {"FtpUser", [](mail::CFormEmailParameters& s) { s.FtpUser.clear(); }, "www.example.test"},
        {"FormAddress", [](mail::CFormEmailParameters& s) { s.FormAddress.clear(); }, "www.example.test"},
        {"SiteRoot", [](mail::CFormEmailParameters& s) { s.SiteRoot.clear(); }, "www.example.test"},
        {"web site", [](mail::CFormEmailParameters&) {}, ""},
    };
    auto clock = test_support::ClockAtLocalTime(12, 11, 2026, 17, 2, 0);
    platform::ScopedClock clock_scope(clock);
    WriteOption(folder_.path(), "RATETIME", "17:00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = CompleteSettings();
        c.blank(settings);
        WriteEmailSettings(folder_.path(), settings);
        WriteCompanyWebSite(folder_.path(), c.web_site);
        std::filesystem::remove(folder_ / "RATETIME.date");
        sink_.messages.clear();
        published_ = 0;
        CFetchleyApp(FetchleyCollaborators{nullptr, RecordingPublisher(), {}}).RunCycle();
        EXPECT_EQ(sink_.messages,
                  std::vector<std::string>{"Your form email address, company website or ftp parameters are not set."});
        EXPECT_EQ(published_, 0);
        // 17:02 plus 30 minutes, as for a job that ran.
        EXPECT_EQ(Read("RATETIME.date"), "1211/2026\n17:32");
    }
}

TEST_F(FetchleyLoop, PassesKeepTheStartSettingsTheRateJobReadsThemAgainAndItsFailureDoesNotStopTheLoop) {
    auto start_settings = CompleteSettings();
    start_settings.FtpUser = "at-start";
    WriteEmailSettings(folder_.path(), start_settings);
    WriteCompanyWebSite(folder_.path(), "www.example.test");
    WriteOption(folder_.path(), "RATETIME", "17:00");
    // The loop starts two minutes before RATETIME, so the first pass comes before the job is due.
    auto clock = test_support::ClockAtLocalTime(12, 11, 2026, 16, 58, 0);
    platform::ScopedClock clock_scope(clock);

    // The settings change after the loop started: the passes keep the old ones, the rate job sees the new.
    class ChangingIntake final : public FetchleyIntakePass {
    public:
        explicit ChangingIntake(const std::filesystem::path& folder) : folder_(folder) {}
        // Every pass rewrites "email.dat" with a different FTP user, so any later read of the file
        // would see "changed".
        void RunPass(const FetchleyIntakeContext& context) override {
            users.push_back(context.settings.FtpUser);
            auto later = CompleteSettings();
            later.FtpUser = "changed";
            WriteEmailSettings(folder_, later);
            // The third pass asks for the stop, ending the loop inside that cycle.
            if (users.size() == 3) RequestStop();
        }
        std::vector<std::string> users;

    private:
        std::filesystem::path folder_;
    } intake(folder_.path());

    // The publisher fails, and its text must reach the sink while the loop still reaches its third
    // pass and Run returns 0.
    CFetchleyApp app(FetchleyCollaborators{&intake, RecordingPublisher("Could not connect to your website."), {}});
    EXPECT_EQ(app.Run(false), 0);
    // The passes keep the settings of the loop's start; 16:58, 17:03 (job), 17:08.
    EXPECT_EQ(intake.users, (std::vector<std::string>{"at-start", "at-start", "at-start"}));
    EXPECT_EQ(published_, 1);
    // The first pass had already rewritten the file at 16:58, so the job at 17:03 read "changed"
    // while the passes kept "at-start".
    EXPECT_EQ(published_ftp_user_, "changed");
    EXPECT_EQ(published_web_site_, "www.example.test");
    EXPECT_EQ(sink_.messages, std::vector<std::string>{"Could not connect to your website."});
    // 17:03 plus 30 minutes.
    EXPECT_EQ(Read("RATETIME.date"), "1211/2026\n17:33");
}

TEST_F(FetchleyLoop, EachPassStartsFiveMinutesAfterThePreviousOneEnded) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    platform::FakeClock clock;
    platform::ScopedClock clock_scope(clock);
    // Three passes of seven clock-seconds each, the third asking for the stop.
    TimedIntake intake(clock, 3, 7);
    CFetchleyApp app(FetchleyCollaborators{&intake, {}, {}});
    EXPECT_EQ(app.Run(false), 0);
    ASSERT_EQ(intake.starts.size(), 3u);
    // A seven-second pass followed by the 300-second wait: 7 + 300, so the wait counts from the
    // end of a pass, not its start.
    EXPECT_EQ(intake.starts[1] - intake.starts[0], 7 + 300);
    EXPECT_EQ(intake.starts[2] - intake.starts[1], 7 + 300);
    // The stop came during the third pass: no sleep after it.
    EXPECT_EQ(clock.TotalSlept(), std::chrono::milliseconds(2 * 300000));
}

TEST_F(FetchleyLoop, OnceRunsOneCycleWithoutSleeping) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    platform::FakeClock clock;
    platform::ScopedClock clock_scope(clock);
    // The intake never asks for a stop here, so the single pass comes from Run(true) alone.
    TimedIntake intake(clock, 0, 1);
    CFetchleyApp app(FetchleyCollaborators{&intake, {}, {}});
    EXPECT_EQ(app.Run(true), 0);
    EXPECT_EQ(intake.starts.size(), 1u);
    EXPECT_EQ(clock.TotalSlept(), std::chrono::milliseconds(0));
}

TEST_F(FetchleyLoop, StopDuringTheSleepEndsItAtOnce) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    // Stands for the signal arriving while the loop sleeps.
    class StoppingClock final : public platform::Clock {
    public:
        // Time moves only through SleepFor, so the passes add nothing to it.
        TimePoint Now() override { return now; }
        void SleepFor(std::chrono::milliseconds duration) override {
            now += duration;
            slept += duration;
            // The stop arrives 100 seconds into the first 300-second wait.
            if (now - start >= std::chrono::seconds(100)) RequestStop();
        }
        TimePoint start = std::chrono::system_clock::now();
        TimePoint now = start;
        std::chrono::milliseconds slept{0};
    } clock;
    platform::ScopedClock clock_scope(clock);
    // TimedIntake advances its own clock, kept apart from the stopping clock, so the passes cannot
    // move the time the loop sleeps on.
    platform::FakeClock pass_clock;  // the passes take no time
    TimedIntake intake(pass_clock, 10, 0);
    CFetchleyApp app(FetchleyCollaborators{&intake, {}, {}});
    EXPECT_EQ(app.Run(false), 0);
    EXPECT_EQ(intake.starts.size(), 1u);
    // Slept time stays under 101 seconds, so the wait is taken in pieces short enough that the
    // stop at 100 seconds cuts it off, and no second pass starts.
    EXPECT_LT(clock.slept, std::chrono::seconds(101));
}

// Hands out the addresses a pass would notify, and keeps the settings it was given.
class NotifyingIntake final : public FetchleyIntakePass {
public:
    explicit NotifyingIntake(std::vector<std::string> addresses) : addresses_(std::move(addresses)) {}
    void RunPass(const FetchleyIntakeContext& context) override {
        // Records what the loop hands each pass: the settings' form user, the names of the loaded
        // forms, and whether a store is present and in SQL mode.
        seen_users.push_back(context.settings.FormUser);
        for (const auto& form : context.forms) seen_forms.push_back(form->form_name);
        seen_sql_modes.push_back(context.store && context.store->IsSqlMode());
        // Calls the pass's notification hook the way a stored record would, once for each address.
        for (const auto& address : addresses_) context.before_notification(address);
    }
    std::vector<std::string> seen_users;
    std::vector<std::string> seen_forms;
    std::vector<bool> seen_sql_modes;

private:
    std::vector<std::string> addresses_;
};

// Each address is appended to "refresh.txt" as a CRLF line after those already there; the last
// case shows that an address already listed, even in other case, and an empty address are passed
// over.
TEST_F(FetchleyLoop, NotifiedAddressesGoToTheRefreshFile) {
    const struct {
        const char* before;  // nullptr: no "refresh.txt"
        std::vector<std::string> addresses;
        const char* after;
    } cases[] = {
        {nullptr, {"ann@office.test", "bob@office.test"}, "ann@office.test\r\nbob@office.test\r\n"},
        {nullptr, {"office@example.test"}, "office@example.test\r\n"},  // the general address as fallback
        {"jbob@office.test\r\n", {"ann@office.test", "bob@office.test"},
         "jbob@office.test\r\nann@office.test\r\nbob@office.test\r\n"},
        {"ann@office.test\r\n", {"ANN@office.test", "", "bob@office.test"}, "ann@office.test\r\nbob@office.test\r\n"},
    };
    WriteEmailSettings(folder_.path(), CompleteSettings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        std::filesystem::remove(folder_ / "refresh.txt");
        if (c.before) WriteFileBytes(folder_ / "refresh.txt", c.before);
        NotifyingIntake intake(c.addresses);
        CFetchleyApp app(FetchleyCollaborators{&intake, {}, {}});
        EXPECT_EQ(app.Run(true), 0);
        EXPECT_EQ(Read("refresh.txt"), c.after);
    }
    // None of these cases sends anything to the sink.
    EXPECT_TRUE(sink_.messages.empty());
}

// An ODBC store that connects or not, and holds nothing.
class ConnectingSqlStore final : public foundation::SqlRecordStore {
public:
    explicit ConnectingSqlStore(bool connects) : connects_(connects) {}
    bool Connect() override { return connects_; }
    std::optional<std::string> ReadRecord(std::string_view) override { return std::nullopt; }
    bool InsertRecord(std::string&, std::string_view, std::string_view) override { return false; }
    void BeginEnumeration(std::string_view) override {}
    std::optional<std::string> NextRecord(std::string&) override { return std::nullopt; }

private:
    bool connects_;
};

// Start-up needs "email.dat" with a non-empty first field, and in SQL mode a store that connects;
// either failure returns 1 with its message and runs no pass. ISSQL "0" never opens the store, so
// its failing Connect is ignored.
TEST_F(FetchleyLoop, StartUpEndsWithoutUsableSettingsOrStore) {
    const struct {
        const char* what;
        bool email_dat;
        const char* first_field;  // FormPop3Server
        const char* is_sql;       // nullptr: no "Options.txt"
        bool store_opens;
        int status;
        const char* message;  // nullptr: none
    } cases[] = {
        {"no email.dat", false, "", nullptr, false, 1, kEmailSettingsMessage},
        {"empty first field", true, "", nullptr, false, 1, kEmailSettingsMessage},
        {"text store", true, "pop.example.test", "0", false, 0, nullptr},
        {"SQL store that cannot be opened", true, "pop.example.test", "1", false, 1, kSqlStoreMessage},
        {"SQL store that opens", true, "pop.example.test", "1", true, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_ / "email.dat");
        std::filesystem::remove(folder_ / "Options.txt");
        if (c.email_dat) {
            auto settings = CompleteSettings();
            settings.FormPop3Server = c.first_field;
            WriteEmailSettings(folder_.path(), settings);
        }
        if (c.is_sql) WriteOption(folder_.path(), "ISSQL", c.is_sql);
        sink_.messages.clear();
        NotifyingIntake intake({});
        CFetchleyApp app(
            FetchleyCollaborators{&intake, {}, std::make_unique<ConnectingSqlStore>(c.store_opens)});
        // On success InitInstance(true) has already run one pass, which the intake's records show.
        EXPECT_EQ(app.InitInstance(true), c.status);
        EXPECT_EQ(intake.seen_users.size(), c.status == 0 ? 1u : 0u);
        if (c.status == 0) {
            // The pass sees SQL mode exactly when ISSQL was "1".
            EXPECT_EQ(intake.seen_sql_modes, std::vector<bool>{*c.is_sql == '1'});
        }
        if (c.message) EXPECT_EQ(sink_.messages, std::vector<std::string>{c.message});
        else EXPECT_TRUE(sink_.messages.empty());
    }
}

TEST_F(FetchleyLoop, StartUpLoadsTheFormCatalogueForThePasses) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    std::filesystem::create_directory(folder_ / "Config");
    for (const char* name : {"Loan", "Contact"}) {
        foundation::CHtmlFormTemplate form;
        form.name_field = "Name";
        // Each template is saved under its form name into the "Config" folder made above.
        ASSERT_TRUE(form.SaveConfig(name));
    }
    NotifyingIntake intake({});
    {
        // The app lives only in this block, so the lookup can be tried again once it is gone.
        CFetchleyApp app(FetchleyCollaborators{&intake, {}, {}});
        EXPECT_EQ(app.InitInstance(true), 0);
        // The forms come back as Contact then Loan, though Loan was saved first.
        EXPECT_EQ(intake.seen_forms, (std::vector<std::string>{"Contact", "Loan"}));
        ASSERT_TRUE(foundation::LookUpFormPage("Loan"));
    }
    EXPECT_FALSE(foundation::LookUpFormPage("Loan"));  // the lookup does not outlive the catalogue
}

TEST_F(FetchleyLoop, MortgageModeFollowsTheFlagFile) {
    WriteEmailSettings(folder_.path(), CompleteSettings());
    // The edition is set before start-up and restored afterwards; start-up replaces these flags
    // with its own reading.
    foundation::ScopedEdition edition({true, true, false});
    for (const bool flag : {false, true}) {
        // The flag file is written before the second round and never removed, so the loop's order
        // false then true matters.
        if (flag) WriteFileBytes(folder_ / "ismort.txt", "");
        CFetchleyApp app;
        EXPECT_EQ(app.InitInstance(true), 0);
        // Mortgage mode follows the presence of "ismort.txt", while bank and designer modes are
        // off after start-up in both rounds.
        EXPECT_EQ(foundation::CurrentEdition().mortgage_mode, flag);
        EXPECT_FALSE(foundation::CurrentEdition().bank_edition);
        EXPECT_FALSE(foundation::CurrentEdition().designer_mode);
    }
}

}  // namespace
