// Logging in: exact passwords, users who must set one, old clear passwords replaced by their hash; and the
// rights of the record that a login leaves.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_sink.h"
#include "reports/user_login.h"
#include "reports/user_lookups.h"
#include "reports/user_password_hash.h"
#include "reports/user_rights.h"
#include "tests/reports/user_file_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

using namespace reports;
using reports_test::MakeUser;

// Cuts the password area at its first NUL; an area with no NUL is taken whole, since find returns
// npos and substr then runs to the end.
std::string StoredPassword(const UserSecurityRecord& user) {
    const std::string_view area = user.PasswordArea();
    return std::string(area.substr(0, area.find('\0')));
}

// Each test rewrites the fixture's file with ann second of three, so a rewrite of her record can
// be checked for staying in place between boss and bob.
class UserLoginTest : public reports_test::UserFileTest {
protected:
    // ann with the stored password bytes given, between two other users.
    void WriteAnn(const std::string& stored) {
        WriteUsers({MakeUser({"boss", {kRightSupervisor}, {}, {}, {}, "boss-pw"}),
                    MakeUser({"ann", {}, {"Contact"}, {}, {}, stored}), MakeUser({"bob", {}, {}, {}, {}, ""})});
    }
};

// Names match without regard to case but never by prefix; an empty stored area asks for a new
// password whatever is typed, and an old clear password must be typed exactly, case included, so
// the forty-L area is refused for its first 29 characters.
TEST_F(UserLoginTest, TypedPasswordsAgainstStoredOnes) {
    const std::string hash_pw1 = *HashUserPassword("pw1");
    const std::string forty(40, 'L');
    const struct {
        std::string stored;
        std::string name;
        std::string typed;
        LoginOutcome expected;
    } cases[] = {
        {hash_pw1, "ann", "pw1", LoginOutcome::Granted},
        {hash_pw1, "ann", "PW1", LoginOutcome::Refused},
        {hash_pw1, "ann", "", LoginOutcome::Refused},
        {hash_pw1, "ann", "pw2", LoginOutcome::Refused},
        {hash_pw1, "ANN", "pw1", LoginOutcome::Granted},  // ann and ANN are one user
        {hash_pw1, "an", "pw1", LoginOutcome::Refused},
        {"", "ann", "", LoginOutcome::MustSetPassword},
        {"", "ann", "x", LoginOutcome::MustSetPassword},
        {"Secret", "ann", "secret", LoginOutcome::Refused},
        {"Secret", "ann", "", LoginOutcome::Refused},
        {forty, "ann", forty.substr(0, 29), LoginOutcome::Refused},
    };
    for (const auto& c : cases) {
        WriteAnn(c.stored);
        UserSecurityRecord user;
        EXPECT_EQ(LoginUser(c.typed, c.name, user), c.expected) << c.stored << " / " << c.name << " / " << c.typed;
        // A login that asks for a new password still fills the record from the file, so the caller
        // has ann's forms in hand.
        if (c.expected != LoginOutcome::Refused) {
            EXPECT_EQ(user.Name(), "ann");
            EXPECT_EQ(user.Forms(), std::vector<std::string>{"Contact"});
        }
    }
}

TEST_F(UserLoginTest, OldClearPasswordIsAcceptedOnceAndReplacedByItsHash) {
    const std::string forty(40, 'L');  // the old program wrote long passwords over the reserved bytes
    for (const std::string& clear : {std::string("Secret"), forty}) {
        WriteAnn(clear);
        UserSecurityRecord user;
        ASSERT_EQ(LoginUser(clear, "ann", user), LoginOutcome::Granted) << clear;
        // The returned record already carries the new hash, and the file holds the same record at
        // the same place, so the hash replaced the clear text instead of being appended.
        EXPECT_TRUE(IsPasswordHash(StoredPassword(user)));
        const auto stored = FindUser("ann");
        ASSERT_TRUE(stored);
        EXPECT_TRUE(StoredPassword(*stored).starts_with("$s1$600000$"));
        EXPECT_EQ(*stored, user);
        EXPECT_EQ(NamesInFile(), (std::vector<std::string>{"boss", "ann", "bob"}));

        UserSecurityRecord again;
        // The second login goes through the stored hash and leaves it as it was, so no new salt is
        // drawn.
        EXPECT_EQ(LoginUser(clear, "ann", again), LoginOutcome::Granted);  // now through the hash
        EXPECT_EQ(StoredPassword(again), StoredPassword(user));
    }
}

TEST_F(UserLoginTest, LoginStandsWhenTheRehashCannotBeSaved) {
    WriteAnn("Secret");
    // A shared holder lets the login read but keeps the rewrite out through every attempt.
    test_support::LockHolder holder(test_support::PythonLockfHolder(FilePath().string(), false));
    UserSecurityRecord user;
    // The login is granted from the clear password even though the hash cannot be written; both
    // the record and the file keep Secret.
    EXPECT_EQ(LoginUser("Secret", "ann", user), LoginOutcome::Granted);
    EXPECT_EQ(StoredPassword(user), "Secret");
    holder.Release();
    EXPECT_EQ(StoredPassword(*FindUser("ann")), "Secret");
    EXPECT_EQ(LoginUser("Secret", "ann", user), LoginOutcome::Granted);  // the rewrite is tried again
    EXPECT_TRUE(IsPasswordHash(StoredPassword(*FindUser("ann"))));
}

TEST_F(UserLoginTest, SetPasswordStoresASaltedHash) {
    WriteAnn("");
    UserSecurityRecord ann;
    ASSERT_EQ(LoginUser("anything", "ann", ann), LoginOutcome::MustSetPassword);
    // An empty new password is refused before anything is written.
    EXPECT_FALSE(SetUserPassword(ann, ""));
    ASSERT_TRUE(SetUserPassword(ann, "pw1"));

    const std::string plain = PlainFile();
    // ann is the second record, so her bytes start at one record size, 29664, and her password
    // area spans the 90 bytes from offset 31.
    const std::string area = plain.substr(29664 + 31, 90);
    const std::string stored = area.substr(0, area.find('\0'));
    // 11 bytes of fixed prefix, 22 base64 characters for the 16-byte salt, one separator and 43
    // characters for the 32-byte hash make 77 bytes, and the other 13 of the 90 stay zero.
    EXPECT_EQ(stored.size(), 11u + 22u + 1u + 43u);
    EXPECT_TRUE(stored.starts_with("$s1$600000$"));
    EXPECT_EQ(area.substr(stored.size()), std::string(90 - stored.size(), '\0'));
    EXPECT_EQ(StoredPassword(ann), stored);

    UserSecurityRecord bob = *FindUser("bob");
    ASSERT_TRUE(SetUserPassword(bob, "pw1"));
    EXPECT_NE(StoredPassword(*FindUser("bob")), stored);  // the same password under another salt

    UserSecurityRecord user;
    EXPECT_EQ(LoginUser("pw1", "ann", user), LoginOutcome::Granted);
    EXPECT_EQ(LoginUser("pw1", "bob", user), LoginOutcome::Granted);
    // boss keeps the boss-pw stored for him, so pw1 is refused.
    EXPECT_EQ(LoginUser("pw1", "boss", user), LoginOutcome::Refused);

    UserSecurityRecord ghost = MakeUser({"ghost", {}, {}, {}, {}, ""});
    EXPECT_FALSE(SetUserPassword(ghost, "pw1"));  // never brings back a user who is gone
    EXPECT_FALSE(UserExists("ghost"));
}

TEST_F(UserLoginTest, RightsOfTheRecordInHand) {
    WriteAnn("");
    const UserSecurityRecord supervisor = MakeUser({"boss", {kRightSupervisor}, {}, {}, {}, ""});
    const UserSecurityRecord deleter = MakeUser({"ann", {kRightDeleteFile}, {}, {}, {}, ""});
    for (int right = 0; right < kUserRightCount; ++right) {
        EXPECT_TRUE(UserHasRight(supervisor, right)) << right;
        EXPECT_EQ(UserHasRight(deleter, right), right == kRightDeleteFile) << right;
        // With the file present, a default record holds no right at all.
        EXPECT_FALSE(UserHasRight(UserSecurityRecord{}, right)) << right;
    }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    EXPECT_TRUE(CheckDeleteFileRight(deleter));
    EXPECT_TRUE(CheckDeleteFileRight(supervisor));
    // CheckDeleteFileRight posts its message only when it refuses.
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(CheckDeleteFileRight(MakeUser({"bob", {kRightExcelExport}, {}, {}, {}, ""})));
    EXPECT_EQ(sink.messages, std::vector<std::string>{"You do not have the security level for this feature"});
}

}  // namespace
