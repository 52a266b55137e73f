// Round-robin owners over their state files, and the request-for-information folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "foundation/form_template.h"
#include "mail/round_robin.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// The candidate format: each name followed by a tab.
constexpr char kCandidates[] = "ann\tbob\tcid\t";

// The form is "Loan" with round robin on; the state file's name is built from the form name and
// the values of the Branch and Dept fields.
class RoundRobinTest : public ::testing::Test {
protected:
    TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    foundation::CHtmlFormTemplate form;

    void SetUp() override {
        form.form_name = "Loan";
        form.branch_field = "Branch";
        form.department_field = "Dept";
        form.round_robin = true;
    }
};

// Cases: without a file the first candidate is chosen; otherwise the one after the stored name,
// matched in any case (BOB gives cid), wrapping from the last to the first; an unknown or empty
// name gives the first. The candidate list shrinks to the owner plus a tab, and the file is
// rewritten with the name alone.
TEST_F(RoundRobinTest, TheNextOwnerFollowsTheLastOne) {
    struct Case {
        const char* state;  // nullptr: no file
        const char* owner;
    } cases[] = {
        {nullptr, "ann"}, {"ann", "bob"}, {"BOB", "cid"}, {"cid", "ann"}, {"zed", "ann"}, {"", "ann"},
        {"bob\r\n", "ann"},  // the file holds the name alone: a line end makes another name
    };
    // The record has a Branch of North and no Dept, so the department part of the name stays
    // empty.
    const std::string file = "Loan-North-_rr.txt";
    for (const Case& c : cases) {
        std::filesystem::remove(folder / file);
        if (c.state) WriteFileBytes(folder / file, c.state);
        std::string candidates = kCandidates, owner;
        EXPECT_EQ(CRoundRobin().NextOwner(form, "Name: Ann\r\nBranch: North\r\n", true, candidates, owner), 1);
        EXPECT_EQ(owner, c.owner) << (c.state ? c.state : "(none)");
        EXPECT_EQ(candidates, std::string(c.owner) + "\t");
        EXPECT_EQ(ReadFileBytes(folder / file), c.owner);
    }
}

// Empty, tab-only and line-end-only candidate lists, and a false flag, each return 0 and leave the
// candidates, the owner and the state file unchanged; one entry in the folder shows no file was
// added.
TEST_F(RoundRobinTest, NothingIsChosenWithoutFlagOrCandidates) {
    WriteFileBytes(folder / "Loan--_rr.txt", "bob");
    for (const char* list : {"", "\t", "\r\n"}) {
        std::string candidates = list, owner = "unchanged";
        EXPECT_EQ(CRoundRobin().NextOwner(form, "Name: x\r\n", true, candidates, owner), 0);
        EXPECT_EQ(candidates, list);
        EXPECT_EQ(owner, "unchanged");
    }
    std::string candidates = kCandidates, owner;
    EXPECT_EQ(CRoundRobin().NextOwner(form, "Name: x\r\n", false, candidates, owner), 0);
    EXPECT_EQ(candidates, kCandidates);
    EXPECT_EQ(ReadFileBytes(folder / "Loan--_rr.txt"), "bob");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// Each branch and department pair has its own file: South starts at ann while North goes on to
// bob, and adding Cards starts a third file.
TEST_F(RoundRobinTest, BranchesAndDepartmentsRotateApart) {
    struct Case {
        const char* record;
        const char* owner;
        const char* file;
    } cases[] = {
        {"Branch: North\r\n", "ann", "Loan-North-_rr.txt"},
        {"Branch: South\r\n", "ann", "Loan-South-_rr.txt"},
        {"Branch: North\r\n", "bob", "Loan-North-_rr.txt"},
        {"Branch: North\r\nDept: Cards\r\n", "ann", "Loan-North-Cards_rr.txt"},
    };
    for (const Case& c : cases) {
        std::string candidates = kCandidates, owner;
        ASSERT_EQ(CRoundRobin().NextOwner(form, c.record, true, candidates, owner), 1);
        EXPECT_EQ(owner, c.owner) << c.record;
        EXPECT_EQ(ReadFileBytes(folder / c.file), c.owner) << c.record;
    }
}

// '/', '\' and tab become '_' in the file name, e.g. "../x" becomes ".._x", so no value can add a
// folder level; the last checks show no file appeared beside the temporary folder.
TEST_F(RoundRobinTest, VisitorValuesNeverLeaveTheProgramFolder) {
    struct Case {
        const char* branch;
        const char* department;
        const char* file;
    } cases[] = {
        {"../x", "", "Loan-.._x-_rr.txt"},
        {"/etc/passwd", "a\\b", "Loan-_etc_passwd-a_b_rr.txt"},
        {"North", "x\ty", "Loan-North-x_y_rr.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundRobinFileName("Loan", c.branch, c.department), c.file);
        std::string candidates = kCandidates, owner;
        ASSERT_EQ(CRoundRobin().NextOwnerForValues("Loan", c.branch, c.department, candidates, owner), 1);
        EXPECT_TRUE(std::filesystem::exists(folder / c.file)) << c.file;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "x_rr.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "x-_rr.txt"));
}

// Two helper processes choose from the same folder at the same time; their outputs, one owner per
// line, must count exactly 20 for each candidate, which holds only if every choice sees the other
// process's last write.
TEST_F(RoundRobinTest, TwoProcessesTakeTurnsWithoutRepeats) {
    std::string outputs[2];
    platform::RunResult results[2];
    std::thread choosers[2];
    for (int w = 0; w < 2; ++w) {
        choosers[w] = std::thread([&, w] {
            results[w] = platform::RunProcessCapture({file_peer_PATH, folder.str(), "roundrobin", "30"}, outputs[w]);
        });
    }
    std::map<std::string, int> counts;
    for (int w = 0; w < 2; ++w) {
        choosers[w].join();
        EXPECT_EQ(results[w].exit_status, 0) << outputs[w];
        std::istringstream lines(outputs[w]);
        for (std::string line; std::getline(lines, line);) ++counts[line];
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"ann", 20}, {"bob", 20}, {"cid", 20}}));
}

// Constructing the manager creates BaseRequestForms/RequestGeneralForms in the current folder, and
// a second constructor, run when the folders already exist, must not fail.
TEST(RequestForInfo, FoldersAreMadeAndMayExist) {
    TempFolder folder;
    test_support::ScopedCurrentFolder current(folder.path());
    CRequestforInfoManager first;
    CRequestforInfoManager again;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "BaseRequestForms" / "RequestGeneralForms"));
}

}  // namespace
