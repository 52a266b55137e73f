// Names of the intake's own files: each name is taken by creating its file, so two programs never share one.
#include "mail/intake_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/program_options.h"
#include "tests/mail/form_intake_fixture.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;

// The temporary folder becomes the current folder, so relative names such as "archive" resolve
// inside it, and the fake clock replaces the real one. Each member uses the one declared before
// it.
class IntakeFileNames : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock = intake_fixture::IntakeClock();
    platform::ScopedClock scoped_clock{clock};
};

TEST_F(IntakeFileNames, ArchiveNamesOfOneSecondCountUpAndAreCreated) {
    // The name carries the clock's date and time to the second, then a counter starting at 1. The
    // first call also creates the archive folder.
    EXPECT_EQ(mail::MakeArchiveFileName("archive"), "archive/12-11-26-14-03-09-1.txt");
    EXPECT_TRUE(fs::exists("archive/12-11-26-14-03-09-1.txt"));
    // Another program's copy of the same second.
    test_support::WriteFileBytes(folder / "archive/12-11-26-14-03-09-2.txt", "theirs");
    // Number 2 is taken by an existing file, so the counter moves on to 3 and leaves the other
    // file untouched.
    EXPECT_EQ(mail::MakeArchiveFileName("archive"), "archive/12-11-26-14-03-09-3.txt");
    EXPECT_EQ(ReadFileBytes(folder / "archive/12-11-26-14-03-09-2.txt"), "theirs");
    clock.Advance(std::chrono::hours(24 * 30));
    // A new second starts the counter at 1 again.
    EXPECT_EQ(mail::MakeArchiveFileName("archive"), "archive/01-10-27-14-03-09-1.txt");
}

TEST_F(IntakeFileNames, LoanApplicationsGoToTheOptionsFolder) {
    // Numbering in the default relative loanapps folder starts at 0, and each created file holds
    // one CRLF.
    EXPECT_EQ(mail::MakeLoanAppFileName(), "loanapps/app0.txt");
    EXPECT_EQ(mail::MakeLoanAppFileName(), "loanapps/app1.txt");
    EXPECT_EQ(ReadFileBytes(folder / "loanapps/app0.txt"), "\r\n");
    fs::create_directories(folder / "outside");  // the folder itself is made, not its parents
    foundation::CProgramOptions options;
    ASSERT_TRUE(options.SetOption((folder / "outside/loans").string(), "LOANAPPS"));
    // With LOANAPPS set, numbering starts at 0 again in the new folder.
    EXPECT_EQ(mail::MakeLoanAppFileName(), (folder / "outside/loans/app0.txt").string());
}

TEST_F(IntakeFileNames, FnmaNamesStayInTheirFolder) {
    fs::create_directories("fnma");
    // The folder must already exist. Names are the given name, a hyphen, and a counter from 0.
    EXPECT_EQ(mail::MakeFnmaFileName("fnma", "Ann Lee"), "fnma/Ann Lee-0.fnm");
    EXPECT_EQ(mail::MakeFnmaFileName("fnma", "Ann Lee"), "fnma/Ann Lee-1.fnm");
    // The slash is replaced by an underscore, so the name stays inside the folder.
    EXPECT_EQ(mail::MakeFnmaFileName("fnma", "../x"), "fnma/.._x-0.fnm");
    // A missing folder gives an empty name.
    EXPECT_EQ(mail::MakeFnmaFileName("missing", "Ann"), "");
}

}  // namespace
