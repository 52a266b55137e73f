// "security.dat": the layout other programs read, saves that replace and append, table saves, renames, two
// writers at once, and the files that must fail closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "platform/file_times.h"
#include "platform/message_sink.h"
#include "platform/process.h"
#include "reports/user_lookups.h"
#include "reports/user_login.h"
#include "reports/user_password_hash.h"
#include "reports/user_rights.h"
#include "reports/user_security_file.h"
#include "tests/reports/user_file_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

using namespace reports;
using reports_test::MakeUser;
using reports_test::OfficeUsers;
using reports_test::UserEntry;

// Each test starts from the fixture's empty temporary folder, key setting and fake clock.
class UserSecurityFileTest : public reports_test::UserFileTest {};

TEST_F(UserSecurityFileTest, SaveWritesTheRecordOtherProgramsRead) {
    UserSecurityRecord ann = MakeUser({"ann", {kRightSupervisor, kRightDeleteFile}, {}, {}, {}, ""});
    ASSERT_TRUE(ann.SetEmail("ann@example.test"));
    ASSERT_TRUE(ann.SetPasswordArea(*HashUserPassword("pw1")));
    ASSERT_TRUE(SaveUserRecord(ann));

    // One saved user makes a file of exactly one record, 29664 bytes, readable and writable only
    // by its owner.
    ASSERT_EQ(std::filesystem::file_size(FilePath()), 29664u);
    struct stat info {};
    ASSERT_EQ(::stat(FilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string plain = PlainFile();
    ASSERT_EQ(plain.size(), 29664u);
    // As deciphered, byte 0 is zero, the name runs NUL-terminated from byte 1, the password area
    // starts at 31, the email at 121, and the rights at 151 as one character per right, the two
    // granted here leading as 1s.
    EXPECT_EQ(plain[0], '\0');
    EXPECT_EQ(plain.substr(1, 4), std::string("ann\0", 4));
    EXPECT_EQ(plain.substr(31, 4), "$s1$");
    EXPECT_EQ(plain.substr(121, 17), std::string("ann@example.test\0", 17));
    EXPECT_EQ(plain.substr(151, 6), "110000");
}

TEST_F(UserSecurityFileTest, SaveReplacesTheFirstOfANameAndAppendsNewNames) {
    // The file holds two records for ann under different cases; a save replaces the first and
    // drops later ones of the same name, as the first case shows with ANN gone.
    WriteEntries({{"boss", {kRightSupervisor}, {}, {}, {}, "x"},
                {"ann", {}, {}, {}, {}, "old"},
                {"bob", {}, {}, {}, {}, ""},
                {"ANN", {}, {}, {}, {}, "older"}});  // left by the old rule, which appended changed passwords
    const struct {
        UserEntry save;
        std::vector<std::string> names;
    } cases[] = {
        {{"ann", {kRightDeleteFile}, {}, {}, {}, "new"}, {"boss", "ann", "bob"}},
        {{"Bob", {}, {}, {}, {}, "other"}, {"boss", "ann", "Bob"}},
        {{"carol", {}, {}, {}, {}, ""}, {"boss", "ann", "Bob", "carol"}},
        {{"CAROL", {}, {}, {}, {}, "changed"}, {"boss", "ann", "Bob", "CAROL"}},
    };
    // Saves match names without regard to case: Bob replaces bob and takes the new spelling, carol
    // is appended, and CAROL then replaces carol in place.
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveUserRecord(MakeUser(c.save))) << c.save.name;
        EXPECT_EQ(NamesInFile(), c.names) << c.save.name;
        const auto stored = FindUser(c.save.name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, MakeUser(c.save));
    }
}

TEST_F(UserSecurityFileTest, SaveRefusesWhatWouldDamageTheFile) {
    std::vector<UserSecurityRecord> users;
    // 499 records are the most the file holds here: the next newcomer is refused while a
    // replacement still fits.
    for (int i = 0; i < 499; ++i) users.push_back(MakeUser({"user" + std::to_string(i), {}, {}, {}, {}, ""}));
    WriteUsers(users);
    const std::string before = FileBytes();

    EXPECT_FALSE(SaveUserRecord(MakeUser({"newcomer", {}, {}, {}, {}, ""})));  // the 500th user
    EXPECT_FALSE(SaveUserRecord(UserSecurityRecord{}));                         // an empty name ends the list
    std::string bad(UserSecurityRecord::kSize, '\0');
    bad.replace(0, 4, "\x01joe");
    // A record whose first byte is not zero is refused as well, and none of the three refusals
    // touches the file's bytes.
    EXPECT_FALSE(SaveUserRecord(UserSecurityRecord::FromBytes(bad)));
    EXPECT_TRUE(FileBytes() == before) << "the file changed";

    EXPECT_TRUE(SaveUserRecord(MakeUser({"user7", {kRightExcelExport}, {}, {}, {}, ""})));  // a replacement fits
    // 499 records at 29664 bytes each.
    EXPECT_EQ(std::filesystem::file_size(FilePath()), 499u * 29664u);
}

TEST_F(UserSecurityFileTest, TableSaveNeedsASupervisor) {
    WriteEntries(OfficeUsers());
    const std::string before = FileBytes();
    CUserSecurityTable table;
    table.records = {MakeUser({"clerk", {}, {}, {}, {}, ""})};
    EXPECT_FALSE(table.HasSupervisor());
    // With no supervisor among the records, Save reports success but writes nothing, and the table
    // is left holding no records.
    EXPECT_TRUE(table.Save());
    EXPECT_TRUE(FileBytes() == before) << "the file changed";
    EXPECT_EQ(table.Count(), 0);

    table.records = {MakeUser({"clerk", {}, {}, {}, {}, ""}), MakeUser({"chief", {kRightSupervisor}, {}, {}, {}, ""})};
    ASSERT_TRUE(table.Save());
    // A table save replaces the whole file with the table's records in table order.
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"clerk", "chief"}));

    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.Count(), 2);
    // Lookups in the loaded table ignore case.
    ASSERT_TRUE(table.FindUser("CHIEF"));
    EXPECT_FALSE(table.FindUser("boss"));
    for (int i = 0; i < 498; ++i) table.records.push_back(MakeUser({"u" + std::to_string(i), {}, {}, {}, {}, ""}));
    // The two loaded records plus 498 more make 500, one past the limit, and the file keeps the
    // earlier pair.
    EXPECT_FALSE(table.Save());  // 500 users
    EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"clerk", "chief"}));
}

TEST_F(UserSecurityFileTest, TableSaveCreatesAMissingFilePrivately) {
    CUserSecurityTable table;
    table.records = {MakeUser({"chief", {kRightSupervisor}, {}, {}, {}, ""})};
    ASSERT_TRUE(table.Save());
    struct stat info {};
    ASSERT_EQ(::stat(FilePath().c_str(), &info), 0);
    // A file the table creates gets owner-only mode 0600, like one SaveUserRecord creates.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(NamesInFile(), std::vector<std::string>{"chief"});
    // No private name is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(UserSecurityFileTest, RenamesChangeSlotsAndLeaveAnUnchangedFileAlone) {
    WriteEntries(OfficeUsers());
    CUserSecurityTable table;
    // Branch names match without regard to case, and only users holding the old name change:
    // clerk1 gets Northeast while east keeps East.
    ASSERT_TRUE(RenameBranchForAllUsers(table, "north", "Northeast"));
    EXPECT_EQ(FindUser("clerk1")->Branches(), std::vector<std::string>{"Northeast"});
    EXPECT_EQ(FindUser("east")->Branches(), std::vector<std::string>{"East"});
    // Every user holding Sales is renamed, the supervisor included.
    ASSERT_TRUE(RenameDepartmentForAllUsers(table, "Sales", "Retail"));
    EXPECT_EQ(FindUser("head")->Departments(), std::vector<std::string>{"Retail"});
    EXPECT_EQ(FindUser("boss")->Departments(), std::vector<std::string>{"Retail"});

    // Pinning the modification time to 1000000000 seconds lets each case below show that the time
    // did not change.
    ASSERT_TRUE(platform::WriteFileTimes(FilePath().string(), 1000000000).ok());
    const std::string before = FileBytes();
    // The first rename finds nobody and succeeds; the 30-character and empty names are refused;
    // every case leaves both bytes and time untouched.
    const std::function<bool()> untouched_cases[] = {
        [&] { return RenameBranchForAllUsers(table, "North", "Northeast"); },  // nobody holds North any more
        [&] { return !RenameBranchForAllUsers(table, "Northeast", std::string(30, 'N')); },
        [&] { return !RenameDepartmentForAllUsers(table, "Retail", std::string(30, 'R')); },
        [&] { return !RenameBranchForAllUsers(table, "Northeast", ""); },  // an empty slot would end the list
    };
    for (const auto& rename : untouched_cases) {
        EXPECT_TRUE(rename());
        EXPECT_TRUE(FileBytes() == before) << "the file changed";
        std::int64_t seconds = 0;
        ASSERT_TRUE(platform::ReadFileModifiedTime(FilePath().string(), seconds).ok());
        EXPECT_EQ(seconds, 1000000000);
    }
    // None of these renames leaves records in the table.
    EXPECT_EQ(table.Count(), 0);

    std::filesystem::remove(FilePath());
    // With no file, a rename succeeds and does not create one.
    EXPECT_TRUE(RenameBranchForAllUsers(table, "North", "Northeast"));  // no users, nothing to rename
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

TEST_F(UserSecurityFileTest, LookupsFollowFileOrder) {
    // headeast is bound to East and Sales, nodepts lists no department, headall lists no branch
    // but Support and Sales, and mgr manages North and South.
    WriteEntries({{"boss", {kRightSupervisor}, {}, {}, {}, ""},
                {"headeast", {kRightDeptManager}, {}, {"East"}, {"Sales"}, ""},
                {"nodepts", {kRightDeptManager}, {}, {}, {}, ""},
                {"headall", {kRightDeptManager}, {}, {}, {"Support", "Sales"}, ""},
                {"mgr", {kRightBranchManager}, {}, {"North", "South"}, {}, ""},
                {"boss2", {kRightSupervisor}, {}, {}, {}, ""}});
    auto name = [](const std::optional<UserSecurityRecord>& user) { return user ? user->Name() : "(none)"; };
    // An empty department passes over headeast, whose only branch is East, and over nodepts, who
    // is never returned, and lands on headall; an empty branch lets headeast match Sales;
    // department names match without regard to case.
    EXPECT_EQ(name(FindDepartmentHead("North", "")), "headall");
    EXPECT_EQ(name(FindDepartmentHead("East", "sales")), "headeast");
    EXPECT_EQ(name(FindDepartmentHead("", "Sales")), "headeast");
    EXPECT_EQ(name(FindDepartmentHead("North", "Support")), "headall");
    EXPECT_EQ(name(FindDepartmentHead("North", "Legal")), "(none)");
    // Branch names match without regard to case, and an empty branch finds no manager.
    EXPECT_EQ(name(FindBranchManager("south")), "mgr");
    EXPECT_EQ(name(FindBranchManager("East")), "(none)");
    EXPECT_EQ(name(FindBranchManager("")), "(none)");
    // The first supervisor in file order wins over boss2.
    EXPECT_EQ(name(FindFirstSupervisor()), "boss");
    EXPECT_TRUE(UserExists("MGR"));
    // UserExists matches whole names only, without regard to case.
    EXPECT_FALSE(UserExists("mg"));

    UserSecurityRecord mailer = MakeUser({"mailer", {}, {}, {}, {}, ""});
    ASSERT_TRUE(mailer.SetEmail("mailer@example.test"));
    ASSERT_TRUE(mailer.SetCertificateName("Mailer Cert"));
    ASSERT_TRUE(SaveUserRecord(mailer));
    std::string email = "unchanged", certificate = "unchanged";
    // An unknown user leaves both outputs as they were.
    EXPECT_FALSE(GetUserMailIdentity("ghost", email, certificate));
    EXPECT_EQ(email, "unchanged");
    EXPECT_TRUE(GetUserMailIdentity("Mailer", email, certificate));
    EXPECT_EQ(email, "mailer@example.test");
    EXPECT_EQ(certificate, "Mailer Cert");
    std::vector<std::string> names;
    ListAllUsers(names);
    // The newly saved mailer is appended after the six written before.
    EXPECT_EQ(names, (std::vector<std::string>{"boss", "headeast", "nodepts", "headall", "mgr", "boss2", "mailer"}));
}

TEST_F(UserSecurityFileTest, TwoProcessesAddingUsersLoseNothing) {
    WriteEntries(OfficeUsers());
    std::string outputs[2];
    int statuses[2] = {-1, -1};
    std::thread peers[2];
    const char* prefixes[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        // Each thread runs a separate peer process that adds 25 users under its own prefix, so two
        // processes write the same file at once.
        peers[i] = std::thread([&, i] {
            statuses[i] = platform::RunProcessCapture({users_peer_PATH, folder_.str(), "add", prefixes[i], "25"},
                                                      outputs[i], true)
                              .exit_status;
        });
    }
    for (auto& peer : peers) peer.join();
    EXPECT_EQ(statuses[0], 0) << outputs[0];
    EXPECT_EQ(statuses[1], 0) << outputs[1];
    std::vector<std::string> names;
    ListAllUsers(names);
    // Six office users plus two times 25 added make 56, so no save overwrote another's.
    EXPECT_EQ(names.size(), 56u);
    for (const auto& entry : OfficeUsers()) EXPECT_TRUE(UserExists(entry.name)) << entry.name;
    for (const char* prefix : prefixes) {
        for (int i = 0; i < 25; ++i) EXPECT_TRUE(UserExists(prefix + std::to_string(i))) << prefix << i;
    }
}

// The kinds of file that exist but cannot be read, each made by a function that may return a holder to keep.
struct UnreadableKind {
    const char* name;
    std::function<std::unique_ptr<test_support::LockHolder>(UserSecurityFileTest&)> make;
};

TEST_F(UserSecurityFileTest, MissingFileTurnsSecurityOff) {
    UserSecurityRecord zeroed;
    // With no file, security is off: an empty record holds every right, though index 6 is still
    // refused.
    for (int right = 0; right < kUserRightCount; ++right) EXPECT_TRUE(UserHasRight(zeroed, right)) << right;
    EXPECT_FALSE(UserHasRight(zeroed, 6));
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    EXPECT_TRUE(CheckDeleteFileRight(zeroed));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(ReadUserSecurityFile().status, UserFileStatus::Missing);
    EXPECT_FALSE(FindUser("ann"));
    EXPECT_EQ(LoginUser("pw", "ann", zeroed), LoginOutcome::Refused);  // nobody logs in: there is no login

    const UserSecurityRecord ann = MakeUser({"ann", {}, {}, {}, {}, ""});
    ASSERT_TRUE(SaveUserRecord(ann));
    EXPECT_EQ(NamesInFile(), std::vector<std::string>{"ann"});
    struct stat info {};
    ASSERT_EQ(::stat(FilePath().c_str(), &info), 0);
    // The first save creates the file with mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

class UnreadableFileTest : public UserSecurityFileTest {
protected:
    // Each test starts from the office file, then makes it unreadable in its own way.
    void SetUp() override {
        UserSecurityFileTest::SetUp();
        WriteEntries(OfficeUsers());
    }
    void CheckClosed(const char* kind) {
        SCOPED_TRACE(kind);
        const std::string before = FileBytes();
        UserSecurityRecord zeroed;
        // An unreadable file, unlike a missing one, gives an empty record no rights, hides every
        // user, refuses every login and every write, and leaves the bytes unchanged.
        EXPECT_EQ(ReadUserSecurityFile().status, UserFileStatus::Unreadable);
        EXPECT_FALSE(UserHasRight(zeroed, kRightDeleteFile));
        UserSecurityRecord supervisor = MakeUser({"boss", {kRightSupervisor}, {}, {}, {}, ""});
        EXPECT_TRUE(UserHasRight(supervisor, kRightDeleteFile));  // the record in hand still counts
        EXPECT_FALSE(UserExists("clerk1"));
        EXPECT_FALSE(FindFirstSupervisor());
        EXPECT_EQ(LoginUser("x", "clerk1", zeroed), LoginOutcome::Refused);
        EXPECT_FALSE(SaveUserRecord(MakeUser({"ann", {}, {}, {}, {}, ""})));
        EXPECT_FALSE(SetUserPassword(supervisor, "pw1"));
        CUserSecurityTable table;
        table.records = {supervisor};
        EXPECT_FALSE(table.Save());
        EXPECT_FALSE(table.Load());
        EXPECT_FALSE(RenameBranchForAllUsers(table, "North", "Northeast"));
        EXPECT_TRUE(FileBytes() == before) << "the file changed";
    }
};

TEST_F(UnreadableFileTest, LockedBeyondTheRetries) {
    // This holder, unlike the shared one in the login test, keeps reads out as well until it is
    // released.
    auto holder = std::make_unique<test_support::LockHolder>(test_support::PythonLockfHolder(FilePath().string(), true));
    CheckClosed("locked");
    holder->Release();
    // Once the lock is gone the same file reads in full and takes saves again.
    EXPECT_EQ(ReadUserSecurityFile().users.size(), OfficeUsers().size());
    EXPECT_TRUE(SaveUserRecord(MakeUser({"ann", {}, {}, {}, {}, ""})));
    EXPECT_TRUE(UserExists("ann"));
}

TEST_F(UnreadableFileTest, CutByOneByte) {
    std::string bytes = FileBytes();
    // 29663 bytes is not a whole number of 29664-byte records.
    bytes.resize(29663);
    test_support::WriteFileBytes(FilePath(), bytes);
    CheckClosed("cut");
}

TEST_F(UnreadableFileTest, EncipheredUnderAnotherKey) {
    std::string plain;
    for (const auto& entry : OfficeUsers()) plain.append(MakeUser(entry).Bytes());
    // The records are sound but enciphered under a key other than the tests' key, as OpenSSL
    // writes them.
    test_support::WriteFileBytes(FilePath(), reports_test::OpensslBlowfish(plain, "-e", "FEDCBA9876543210"));
    CheckClosed("other key");
}

TEST_F(UnreadableFileTest, LongerThanTheReaders) {
    // 501 records, two past the 499 that saves allow, make the file unreadable.
    std::vector<UserSecurityRecord> users(501, MakeUser({"ann", {}, {}, {}, {}, ""}));
    WriteUsers(users);
    CheckClosed("501 records");
}

}  // namespace
