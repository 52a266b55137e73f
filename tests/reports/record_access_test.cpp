// The record access rules over the office of the fixture: who sees which record and why, to whom a received
// record goes, who may take over whose records, and form groups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/form_groups.h"
#include "foundation/form_template_list.h"
#include "reports/record_access.h"
#include "reports/record_field_value.h"
#include "reports/user_lookups.h"
#include "reports/user_rights.h"
#include "tests/reports/user_file_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

using namespace reports;
using reports_test::MakeUser;
using reports_test::OfficeUsers;
using reports_test::UserEntry;

// Contact: owner-only, with branch and department fields; Loan: its own branch table, no fields.
void AddOfficeForms(foundation::CHtmlFormTemplateList& forms) {
    // ASSERT_TRUE in a helper that returns void only leaves the helper, so a failed Add stops the
    // setup but not the test.
    auto contact = std::make_unique<foundation::CHtmlFormTemplate>();
    contact->form_name = "Contact";
    contact->name_field = "Contact_Name";
    contact->owner_only_view = true;
    contact->branch_field = "Branch";
    contact->department_field = "Dept";
    ASSERT_TRUE(forms.Add(std::move(contact)));
    auto loan = std::make_unique<foundation::CHtmlFormTemplate>();
    loan->form_name = "Loan";
    loan->name_field = "Applicant_Name";
    loan->branches = {"North", "South"};
    ASSERT_TRUE(forms.Add(std::move(loan)));
}

// Builds a Contact record as "Field: value" lines ended by CR LF; an empty owner, department or
// branch leaves that line out, which the cases use for records with no owner.
std::string ContactRecord(const std::string& owner, const std::string& dept = "", const std::string& branch = "") {
    std::string text = "Contact_Name: Ann Smith\r\nPhone: 555\r\n";
    if (!owner.empty()) text += "XYZ99_file_owner: " + owner + "\r\n";
    if (!dept.empty()) text += "Dept: " + dept + "\r\n";
    if (!branch.empty()) text += "Branch: " + branch + "\r\n";
    return text;
}

// Each test starts from the office users in the security file and the two forms; tests that need
// other users call WriteEntries with their own list.
class RecordAccessTest : public reports_test::UserFileTest {
protected:
    void SetUp() override {
        UserFileTest::SetUp();
        WriteEntries(OfficeUsers());
        AddOfficeForms(forms_);
    }
    foundation::CHtmlFormTemplateList forms_;
};

// Each row also states what the rules leave in state: in these rows kind 1 puts the owner in
// owner_or_value, 2 a branch and 3 a department, 0 comes with a grant and an optional reason, and
// -1 is a refusal at the form before any record rule.
TEST_F(RecordAccessTest, WhoSeesWhichRecordAndWhy) {
    const std::string loan = "Applicant_Name: Bob\r\nAmount: 1000\r\n";
    const struct {
        const char* user;
        std::string text;
        bool result;
        int kind;
        const char* value;
        const char* reason;
    } cases[] = {
        {"boss", ContactRecord("clerk1"), true, 1, "clerk1", ""},
        {"clerk1", ContactRecord("clerk1"), true, 1, "clerk1", "File Owner"},
        {"CLERK1", ContactRecord("clerk1"), true, 1, "clerk1", "File Owner"},
        {"clerk2", ContactRecord("clerk1"), false, 1, "clerk1", ""},
        {"head", ContactRecord("clerk1", "Sales"), true, 0, "", "Department Head Inherit From clerk1"},
        {"head", ContactRecord("clerk1", "Support"), false, 3, "Support", ""},
        {"head", ContactRecord("ghost"), false, 1, "ghost", ""},  // managers inherit nothing from unknown owners
        {"boss", ContactRecord("", "Support"), false, 3, "Support", ""},
        {"clerk2", ContactRecord(""), true, 0, "", ""},
        {"clerk1", ContactRecord("", "", "South"), false, 2, "South", ""},
        {"clerk1", ContactRecord("", "sales", "NORTH"), true, 0, "", ""},
        {"eve", ContactRecord(""), true, 0, "", ""},  // allowed forms compare without case
        {"clerk1", loan, true, 0, "", ""},
        {"east", loan, false, -1, "", ""},  // no branch of the Loan table: refused at the form
        // A visitor's value quoting another form's name field does not decide the form: this is a Loan.
        {"clerk2", "Applicant_Name: Ann\r\nComments: call Contact_Name: Bob\r\n", false, -1, "", ""},
        {"clerk2", "Comments: nothing here\r\n", false, -1, "", ""},
        {"ghost", ContactRecord(""), false, -1, "", ""},
    };
    // User names, departments and branches compare without case, as the "CLERK1" row and the
    // "sales"/"NORTH" row show.
    for (const auto& c : cases) {
        UserAccessState state;
        // Starting at -1 lets a row that expects -1 show that no rule wrote a kind.
        state.access_kind = -1;
        EXPECT_EQ(CanUserSeeRecord(state, forms_, c.text, c.user), c.result) << c.user << ": " << c.text;
        EXPECT_EQ(state.access_kind, c.kind) << c.user << ": " << c.text;
        // owner_or_value and reason are checked only when a kind was set.
        if (c.kind >= 0) {
            EXPECT_EQ(state.owner_or_value, c.value) << c.user << ": " << c.text;
            EXPECT_EQ(state.reason, c.reason) << c.user << ": " << c.text;
        }
    }
}

// Form names compare without case; a name not in the list, such as "Contacts" or "Unknown", is
// refused, except for "boss", which passes even for "Anything".
TEST_F(RecordAccessTest, FormAccessByName) {
    const struct {
        const char* user;
        const char* form;
        bool result;
    } cases[] = {
        {"boss", "Anything", true},   {"clerk1", "Loan", true},    {"clerk1", "LOAN", true},
        {"east", "Loan", false},      {"eve", "Contact", true},    {"clerk2", "Loan", false},
        {"clerk2", "Contacts", false}, {"clerk1", "Unknown", false},
    };
    for (const auto& c : cases) {
        // FindUser's result is used without a check, so every user in these rows must be in the
        // file.
        EXPECT_EQ(CanUserAccessForm(forms_, c.form, *FindUser(c.user), false), c.result) << c.user << " " << c.form;
    }
}

// Names end in a tab, and CR also separates them. Names that may not see the record are dropped;
// if none remain, the list is rebuilt from all users who may; if none drop, it is kept as given;
// an empty start lists every user who may.
TEST_F(RecordAccessTest, OwnerCandidatesForAReceivedRecord) {
    const foundation::CHtmlFormTemplate& contact = *forms_.FindByName("Contact");
    const std::string south = ContactRecord("", "", "South");
    const struct {
        std::string start;
        std::string text;
        std::string result;
    } cases[] = {
        {"clerk2\tclerk1\t", south, "clerk2\t"},
        {"clerk1\t", south, "clerk2\teve\t"},  // nobody in the list may see it: built from the users
        {"clerk2\rghost\t", south, "clerk2\t"},
        {"clerk2\tclerk1\t", ContactRecord(""), "clerk2\tclerk1\t"},  // nothing dropped: kept as given
        {"", ContactRecord("", "Sales", "North"), "clerk1\tclerk2\teve\t"},
    };
    for (const auto& c : cases) {
        UserAccessState state;
        std::string candidates = c.start;
        EXPECT_TRUE(GetRecordOwnerCandidates(state, forms_, contact, c.text, candidates)) << c.start;
        EXPECT_EQ(candidates, c.result) << c.start << " / " << c.text;
    }
}

// When no ordinary user may see a West Sales record, the rows show the fallback: the "head" entry
// when present, otherwise "boss", though a branch manager of West is chosen over "boss".
TEST_F(RecordAccessTest, CandidatesFallBackToHeadsManagersAndTheSupervisor) {
    const foundation::CHtmlFormTemplate& contact = *forms_.FindByName("Contact");
    const std::string west_sales = ContactRecord("", "Sales", "West");
    const std::vector<UserEntry> office = OfficeUsers();
    const struct {
        std::vector<UserEntry> users;
        std::string result;
    } cases[] = {
        {{office[0], office[1], office[3]}, "head\t"},
        {{office[0], office[1]}, "boss\t"},
        {{office[0], office[1], {"mgr", {kRightBranchManager}, {}, {"West"}, {}, ""}}, "mgr\t"},
    };
    for (const auto& c : cases) {
        // Each row writes the file with only its own users.
        WriteEntries(c.users);
        UserAccessState state;
        std::string candidates;
        EXPECT_TRUE(GetRecordOwnerCandidates(state, forms_, contact, west_sales, candidates));
        EXPECT_EQ(candidates, c.result);
    }
}

// Order counts: the second user must hold what the first holds, so the call fails when the order
// is reversed, and an unknown user on either side gives false.
TEST_F(RecordAccessTest, CompatibleOwners) {
    EXPECT_TRUE(AreUsersCompatible("clerk2", "clerk1"));
    EXPECT_FALSE(AreUsersCompatible("clerk1", "clerk2"));  // clerk2 lacks Loan and North
    EXPECT_TRUE(AreUsersCompatible("clerk1", "boss"));
    EXPECT_FALSE(AreUsersCompatible("ghost", "boss"));
    EXPECT_FALSE(AreUsersCompatible("clerk1", "ghost"));
    std::vector<std::string> names = {"stale"};
    // A failed lookup clears the output instead of leaving the stale name in it.
    EXPECT_FALSE(GetCompatibleOwners("ghost", names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(GetCompatibleOwners("clerk2", names));
    // Names come sorted and leave out the user asked about.
    EXPECT_EQ(names, (std::vector<std::string>{"boss", "clerk1", "head"}));
}

// A candidate needs the Contact form and every branch the owner holds: "southonly" lacks North,
// "noform" lacks Contact, "wide" holds more than enough, and the owner is not listed.
TEST_F(RecordAccessTest, OwnerChangeCandidatesHoldEveryBranchOfTheOwner) {
    WriteEntries({{"boss", {kRightSupervisor}, {}, {}, {}, ""},
                {"owner", {}, {"Contact"}, {"North", "South"}, {}, ""},
                {"southonly", {}, {"Contact"}, {"South"}, {}, ""},
                {"wide", {}, {"Contact"}, {"North", "South", "East"}, {}, ""},
                {"noform", {}, {"Loan"}, {"North", "South"}, {}, ""}});
    // ListOwnerChangeCandidates works on a table loaded here, and the stale entry shows that the
    // output is replaced.
    CUserSecurityTable table;
    ASSERT_TRUE(table.Load());
    std::vector<std::string> names = {"stale"};
    ListOwnerChangeCandidates(forms_, "Contact", *table.FindUser("owner"), names, table);
    EXPECT_EQ(names, std::vector<std::string>{"wide"});  // boss holds no branch of the owner
}

// With Loan and Contact passed as taken, each user of the group keeps its forms outside the group
// first, then gets the group's forms in group order, except a taken form it did not already hold;
// "sales" finds the group "Sales" without case.
TEST_F(RecordAccessTest, FormGroupRewriteNeverGivesBackATakenForm) {
    UserEntry member = {"member", {}, {"Loan"}, {}, {}, ""};
    UserEntry full = {"full", {}, {"Loan", "Contact", "Extra"}, {}, {}, ""};
    UserEntry other = {"other", {}, {"Loan"}, {}, {}, ""};
    WriteEntries({member, full, other});
    // SaveUserRecord stores the group in the user's record in the file.
    auto set_group = [](const char* name) {
        auto user = FindUser(name);
        ASSERT_TRUE(user->SetFormGroup("Sales"));
        ASSERT_TRUE(SaveUserRecord(*user));
    };
    set_group("member");
    set_group("full");
    foundation::CFormGroupList groups;
    ASSERT_TRUE(groups.AddGroup("Sales"));
    // The 30-letter name is left out of the users' forms rather than stored cut to 29 letters.
    for (const std::string& form : {std::string("Loan"), std::string("Contact"), std::string("Lease"), std::string(30, 'L')}) {
        ASSERT_TRUE(groups.AddForm("Sales", form));
    }
    ASSERT_TRUE(RewriteFormGroupUsers({"Loan", "Contact"}, "sales", groups));
    EXPECT_EQ(FindUser("member")->Forms(), (std::vector<std::string>{"Loan", "Lease"}));
    EXPECT_EQ(FindUser("full")->Forms(), (std::vector<std::string>{"Extra", "Loan", "Contact", "Lease"}));
    EXPECT_EQ(FindUser("other")->Forms(), std::vector<std::string>{"Loan"});  // not of the group
    const std::string plain = PlainFile();
    EXPECT_EQ(plain.find(std::string(29, 'L')), std::string::npos);  // no slot holds a cut name
}

// Every unreadable kind denies the tests that need the file; without the file they grant.
TEST_F(RecordAccessTest, MissingAndUnreadableFiles) {
    // Three stages: with no file the calls grant, a cut file denies, and a file held locked denies
    // until the lock is released.
    const foundation::CHtmlFormTemplate& contact = *forms_.FindByName("Contact");
    UserAccessState state;
    std::string candidates = "clerk2\t";

    std::filesystem::remove(FilePath());
    // With no file, anyone may see another owner's record, the candidate list comes back empty,
    // and an empty user record may use the form.
    EXPECT_TRUE(CanUserSeeRecord(state, forms_, ContactRecord("clerk1"), "anyone"));
    EXPECT_TRUE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
    EXPECT_EQ(candidates, "");
    EXPECT_TRUE(CanUserAccessForm(forms_, "Contact", UserSecurityRecord{}, false));

    WriteEntries(OfficeUsers());
    std::string cut = FileBytes();
    // Cutting the file short leaves it unreadable; the next test uses the same length.
    cut.resize(29663);
    test_support::WriteFileBytes(FilePath(), cut);
    candidates = "clerk2\t";
    EXPECT_FALSE(CanUserSeeRecord(state, forms_, ContactRecord(""), "clerk2"));
    EXPECT_FALSE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
    EXPECT_EQ(candidates, "");
    std::vector<std::string> names;
    EXPECT_FALSE(GetCompatibleOwners("clerk2", names));
    foundation::CFormGroupList groups;
    EXPECT_FALSE(RewriteFormGroupUsers({}, "Sales", groups));

    WriteEntries(OfficeUsers());
    // Another holder keeps the file locked while the two calls are made.
    auto holder = std::make_unique<test_support::LockHolder>(test_support::PythonLockfHolder(FilePath().string(), true));
    candidates = "clerk2\t";
    EXPECT_FALSE(CanUserSeeRecord(state, forms_, ContactRecord(""), "clerk2"));
    EXPECT_FALSE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
    // After the release the same calls grant, and the list comes back as given.
    holder->Release();
    candidates = "clerk2\t";
    EXPECT_TRUE(CanUserSeeRecord(state, forms_, ContactRecord(""), "clerk2"));
    EXPECT_TRUE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
    EXPECT_EQ(candidates, "clerk2\t");
}

// Each kind of file that exists but cannot be read denies the record tests and yields no owner candidates,
// whoever asks; once a readable file is back, the same calls grant again.
TEST_F(RecordAccessTest, EveryUnreadableKindDeniesRecordsAndCandidates) {
    // Each kind's maker sets up the file and returns a lock holder only when it takes a lock.
    const foundation::CHtmlFormTemplate& contact = *forms_.FindByName("Contact");
    std::string office;
    // The plain bytes of all office records, enciphered below under a different key.
    for (const auto& entry : OfficeUsers()) office.append(MakeUser(entry).Bytes());
    const struct {
        const char* kind;
        std::function<std::unique_ptr<test_support::LockHolder>()> make;
    } kinds[] = {
        {"locked beyond the retries",
         [&] {
             WriteEntries(OfficeUsers());
             return std::make_unique<test_support::LockHolder>(
                 test_support::PythonLockfHolder(FilePath().string(), true));
         }},
        {"cut to 29,663 bytes",
         [&] {
             WriteEntries(OfficeUsers());
             std::string bytes = FileBytes();
             bytes.resize(29663);
             test_support::WriteFileBytes(FilePath(), bytes);
             return std::unique_ptr<test_support::LockHolder>();
         }},
        {"enciphered under another key",
         [&] {
             test_support::WriteFileBytes(FilePath(), reports_test::OpensslBlowfish(office, "-e", "FEDCBA9876543210"));
             return std::unique_ptr<test_support::LockHolder>();
         }},
        {"501 records",
         [&] {
             // A file of 501 records, all of one user, is refused.
             WriteUsers(std::vector<UserSecurityRecord>(501, MakeUser({"clerk2", {}, {"Contact"}, {}, {}, ""})));
             return std::unique_ptr<test_support::LockHolder>();
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        auto holder = k.make();
        // Saving the bytes lets the test show that failed reads never rewrite the file.
        const std::string before = FileBytes();
        for (const char* user : {"boss", "clerk1", "clerk2"}) {
            UserAccessState state;
            EXPECT_FALSE(CanUserSeeRecord(state, forms_, ContactRecord(""), user)) << user;
            // Even a user asking about a record it owns is refused.
            EXPECT_FALSE(CanUserSeeRecord(state, forms_, ContactRecord(user), user)) << user;
        }
        UserAccessState state;
        std::string candidates = "clerk2\t";
        EXPECT_FALSE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
        EXPECT_EQ(candidates, "");
        EXPECT_TRUE(FileBytes() == before) << "the file changed";
        // Releasing here lets the next kind start without the lock.
        if (holder) holder->Release();
    }
    // A fresh readable file brings the grants back, so the denials came from the file and left
    // nothing behind.
    WriteEntries(OfficeUsers());
    UserAccessState state;
    std::string candidates = "clerk2\t";
    EXPECT_TRUE(CanUserSeeRecord(state, forms_, ContactRecord(""), "clerk2"));
    EXPECT_TRUE(GetRecordOwnerCandidates(state, forms_, contact, ContactRecord(""), candidates));
    EXPECT_EQ(candidates, "clerk2\t");
}

}  // namespace

namespace {

// A field counts only where a line starts with its name, in any case, followed directly by ':';
// the value is trimmed of spaces, and a mention inside another value, a longer name ending in it,
// an empty value or an empty field name all give "".
TEST(RecordFieldValueTest, OnlyAFieldLineCounts) {
    const struct {
        const char* text;
        const char* field;
        const char* value;
    } cases[] = {
        {"Contact_Name: Ann\r\nXYZ99_file_owner:  clerk1 \r\n", "XYZ99_file_owner", "clerk1"},
        {"xyz99_FILE_OWNER:clerk1\n", "XYZ99_file_owner", "clerk1"},
        {"Comments: see XYZ99_file_owner: boss\r\n", "XYZ99_file_owner", ""},
        {"Dept: Sales", "Dept", "Sales"},
        {"Sub_Dept: Sales\r\n", "Dept", ""},
        {"Dept: \r\nBranch: North\r\n", "Dept", ""},
        {"Dept\0: Sales", "Dept", ""},
        {"Dept: Sales", "", ""},
    };
    // text is a C string, so the row "Dept\0: Sales" ends after "Dept", with no colon left.
    for (const auto& c : cases) EXPECT_EQ(reports::RecordFieldValue(c.text, c.field), c.value) << c.text;
}

}  // namespace
