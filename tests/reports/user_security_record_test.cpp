// The user record's layout: fields at the offsets other computers' programs read, names never cut.
#include <gtest/gtest.h>

#include <string>

#include "reports/user_security_record.h"

namespace {

using reports::UserSecurityRecord;

// Offsets traced from the expected table: byte 0 is NUL and the name starts at 1, the email at
// 121, the rights at 151, the form group at 251, the certificate name at 311, then lists of
// 30-byte slots: forms from 611 (Loan is at 611 + 30), branches from 15611 and departments from
// 21611.
TEST(UserSecurityRecordTest, FieldsSitAtTheirOffsets) {
    UserSecurityRecord user;
    ASSERT_TRUE(user.SetName("ann"));
    ASSERT_TRUE(user.SetEmail("ann@example.test"));
    ASSERT_TRUE(user.SetFormGroup("Sales"));
    ASSERT_TRUE(user.SetCertificateName("Ann Cert"));
    ASSERT_TRUE(user.SetForms({"Contact", "Loan"}));
    ASSERT_TRUE(user.SetBranches({"North"}));
    ASSERT_TRUE(user.SetDepartments({"Sales", "Support"}));
    user.SetRight(reports::kRightDeleteFile, true);

    const std::string_view bytes = user.Bytes();
    // The size follows from the lists: 611 + 500 form slots × 30 = 15611, + 200 branch slots × 30
    // = 21611, + 268 department slots × 30 = 29651, and 13 more bytes bring it to 29664.
    ASSERT_EQ(bytes.size(), 29664u);
    const struct {
        std::size_t offset;
        std::string text;
    } fields[] = {
        {0, std::string("\0ann\0", 5)},  {121, "ann@example.test"}, {151, "010000"},
        {251, "Sales"},                  {311, "Ann Cert"},         {611, "Contact"},
        {641, "Loan"},                   {15611, "North"},          {21611, "Sales"},
        {21641, "Support"},
    };
    // Only the text's own length is compared at each offset; the NULs that end the names are
    // checked through byte 0, the "\0ann\0" entry and the empty slot at 671.
    for (const auto& field : fields) EXPECT_EQ(bytes.substr(field.offset, field.text.size()), field.text) << field.offset;
    // The form list's third slot, 611 + 2 × 30, starts with NUL because only two forms were set.
    EXPECT_EQ(bytes[671], '\0');  // the form list ends with an empty slot
    EXPECT_TRUE(user.IsWellFormed());
    EXPECT_EQ(user.Departments(), (std::vector<std::string>{"Sales", "Support"}));
}

TEST(UserSecurityRecordTest, TextsReadUpToTheirFirstNulWithinTheField) {
    std::string bytes(UserSecurityRecord::kSize, '\0');
    // Thirty 'x' fill bytes 1 to 30, the name field's whole width: Name still returns all thirty,
    // but IsWellFormed fails because the field holds no NUL.
    bytes.replace(1, 30, std::string(30, 'x'));  // no NUL in the name field
    // Thirty-five 'm' run past the 30-byte email field at 121 into the rights at 151, yet Email
    // stops at the field's end.
    bytes.replace(121, 35, std::string(35, 'm'));
    const UserSecurityRecord user = UserSecurityRecord::FromBytes(bytes);
    EXPECT_EQ(user.Name(), std::string(30, 'x'));
    EXPECT_EQ(user.Email(), std::string(30, 'm'));
    EXPECT_FALSE(user.IsWellFormed());

    // With a NUL after "ann" the 26 'y' behind it are ignored and the record is well-formed; the
    // next step shows byte 0 must also stay NUL.
    bytes.replace(1, 30, std::string("ann\0", 4) + std::string(26, 'y'));
    EXPECT_TRUE(UserSecurityRecord::FromBytes(bytes).IsWellFormed());
    bytes[0] = '\x01';
    EXPECT_FALSE(UserSecurityRecord::FromBytes(bytes).IsWellFormed());
}

TEST(UserSecurityRecordTest, NamesLongerThanASlotAreRefusedNeverCut) {
    const std::string longest(29, 'n'), too_long(30, 'n');
    UserSecurityRecord user;
    ASSERT_TRUE(user.SetName("ann"));
    ASSERT_TRUE(user.SetForms({"Contact"}));
    // The copy lets one comparison prove that every refused setter below left both the texts and
    // the lists untouched.
    const UserSecurityRecord before = user;

    // Thirty characters fill a 30-byte slot and leave no room for its NUL, so each setter refuses;
    // 29 is the longest accepted.
    EXPECT_FALSE(user.SetName(too_long));
    EXPECT_FALSE(user.SetEmail(too_long));
    EXPECT_FALSE(user.SetFormGroup(too_long));
    EXPECT_FALSE(user.SetCertificateName(too_long));
    // "Loan" alone would fit, yet the whole list is refused rather than stored without its long
    // entry.
    EXPECT_FALSE(user.SetForms({"Loan", too_long}));
    EXPECT_FALSE(user.SetBranches({too_long}));
    EXPECT_FALSE(user.SetDepartments({too_long}));
    EXPECT_EQ(user, before);

    EXPECT_TRUE(user.SetName(longest));
    EXPECT_EQ(user.Name(), longest);
    EXPECT_TRUE(user.SetForms({longest}));
    EXPECT_EQ(user.Forms(), std::vector<std::string>{longest});
}

TEST(UserSecurityRecordTest, ListsKeepAnEmptySlotAfterTheirLast) {
    const struct {
        const char* list;
        std::size_t most;
    } cases[] = {{"forms", 499}, {"branches", 199}, {"departments", 267}};
    // Each list takes one name fewer than it has slots, 499 of 500, 199 of 200 and 267 of 268, so
    // the last slot stays empty to end the list; one more name is refused.
    for (const auto& c : cases) {
        UserSecurityRecord user;
        auto set = [&](const std::vector<std::string>& names) {
            const std::string list = c.list;
            if (list == "forms") return user.SetForms(names);
            if (list == "branches") return user.SetBranches(names);
            return user.SetDepartments(names);
        };
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.most; ++i) names.push_back("n" + std::to_string(i));
        EXPECT_TRUE(set(names)) << c.list;
        names.push_back("one more");
        EXPECT_FALSE(set(names)) << c.list;
    }
    UserSecurityRecord user;
    ASSERT_TRUE(user.SetForms({"Contact", "", "Loan"}));  // an empty name would end the list: passed over
    EXPECT_EQ(user.Forms(), (std::vector<std::string>{"Contact", "Loan"}));
    // Form lookup ignores case; an empty name never matches, since an empty slot marks the list's
    // end.
    EXPECT_TRUE(user.HasForm("LOAN"));
    EXPECT_FALSE(user.HasForm(""));
}

TEST(UserSecurityRecordTest, RightsAreTheCharacterOne) {
    UserSecurityRecord user;
    for (int right = 0; right < reports::kUserRightCount; ++right) EXPECT_FALSE(user.HasRight(right));
    user.SetRight(reports::kRightSupervisor, true);
    // Supervisor is the first of the six characters; a granted right is '1' and the others stay
    // '0'.
    EXPECT_EQ(user.Bytes().substr(151, 6), "100000");
    EXPECT_TRUE(user.IsSupervisor());
    EXPECT_FALSE(user.HasRight(reports::kRightDeleteFile));  // the record alone: supervisors pass in UserHasRight
    // Indexes above or below the range report no right.
    EXPECT_FALSE(user.HasRight(6));
    EXPECT_FALSE(user.HasRight(-1));
}

TEST(UserSecurityRecordTest, PasswordAreaKeepsItsNul) {
    UserSecurityRecord user;
    // The password area spans bytes 31 to 119, 89 bytes; byte 120 stays NUL even when all 89 are
    // filled, and a 90-byte value is refused.
    EXPECT_TRUE(user.SetPasswordArea(std::string(89, 'p')));
    EXPECT_EQ(user.Bytes().substr(31, 89), std::string(89, 'p'));
    EXPECT_EQ(user.Bytes()[120], '\0');
    EXPECT_FALSE(user.SetPasswordArea(std::string(90, 'q')));
    EXPECT_TRUE(user.SetPasswordArea("short"));
    // PasswordArea returns the 90 bytes from 31 through the NUL at 120, so a short value comes
    // back padded: 5 + 85 = 90.
    EXPECT_EQ(user.PasswordArea(), std::string("short") + std::string(85, '\0'));
}

}  // namespace
