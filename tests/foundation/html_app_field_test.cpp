// Names under which records appear in the trees, owner grids and titles, with a catalogue of three forms.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/html_app_field.h"
#include "tests/support/fake_record_forms.h"

using namespace foundation;
using test_support::FakeForm;
using test_support::FakeRecordForms;

namespace {

// Each form gives a name, its name field, a company flag and a second name field.
const std::vector<FakeForm> kThreeForms = {
    {"Contact", "Contact_Name", false, ""},
    {"BusVisa", "Company_Name", true, ""},
    {"Orders", "Buyer_Name", false, "Buyer_Business"},
};

// Appends the creation_date line that the date part is read from.
std::string Record(std::string fields, std::string date = "03-15-2011") {
    return fields + "creation_date: " + date + "\r\n";
}

TEST(RecordDisplayName, ShortDateDashName) {
    FakeRecordForms forms(kThreeForms);
    ScopedRecordFormLookup scoped(forms);
    struct Case {
        std::string text, name_field;
        bool use_form_defaults;
        std::string result;
    };
    // An MM-DD-YYYY date shortens to a two-digit year; other date forms are kept, though an ISO
    // time loses its offset. A person name becomes "Last, First". With form defaults, the company
    // flag or a filled second name field keeps the name as written, and an empty second name field
    // does not. Without a name field, the form is found from the record and its name goes in front
    // as a prefix.
    const std::vector<Case> cases = {
        {Record("Contact_Name: Ann Lee\r\n"), "Contact_Name", false, "03-15-11-Lee, Ann"},
        {Record("Contact_Name: Ann Lee\r\n", "3/5/2011"), "Contact_Name", false, "3/5/2011-Lee, Ann"},
        {Record("Contact_Name: Ann Lee\r\n", "2011-03-15T10:00:00+01:00"), "Contact_Name", false,
         "2011-03-15T10:00:00-Lee, Ann"},
        {Record("Buyer_Name: Ann Lee\r\nBuyer_Business: Acme\r\n"), "Buyer_Name", true, "03-15-11-Ann Lee"},
        {Record("Buyer_Name: Ann Lee\r\nBuyer_Business:\r\n"), "Buyer_Name", true, "03-15-11-Lee, Ann"},
        {Record("Company_Name: Acme Trading\r\n"), "Company_Name", true, "03-15-11-Acme Trading"},
        {Record("Contact_Name: Ann Lee\r\n"), "", false, "Contact-03-15-11-Lee, Ann"},
        {"Contact_Name: Ann Lee\r\n", "Contact_Name", false, "-Lee, Ann"},  // no date
    };
    for (const auto& c : cases) {
        CHtmlAppField record(c.text, c.name_field, "");
        std::string text;
        record.GetShortDateDashName(text, c.use_form_defaults);
        EXPECT_EQ(text, c.result) << c.text;
        // UseFormDefaults reports the flag that the last name call was given.
        EXPECT_EQ(record.UseFormDefaults(), c.use_form_defaults);
    }
}

TEST(RecordDisplayName, NameWithDateAndFormPrefix) {
    FakeRecordForms forms(kThreeForms);
    ScopedRecordFormLookup scoped(forms);
    CHtmlAppField record(Record("Contact_Name: Ann Lee\r\n"), "", "");
    std::string text;
    // GetNameDashDate puts the form prefix before the name, and GetNameColonDate leaves it out.
    record.GetNameDashDate(text, false);
    EXPECT_EQ(text, "Contact-Lee, Ann - 03-15-2011");
    record.GetNameColonDate(text);
    EXPECT_EQ(text, "Lee, Ann: 03-15-2011");
    std::string name, name_field;
    // GetDisplayNameForKey also reports which field the name came from.
    record.GetDisplayNameForKey(name, name_field);
    EXPECT_EQ(name, "Lee, Ann");
    EXPECT_EQ(name_field, "Contact_Name");

    // A record that no form's name field names: no name, no prefix.
    CHtmlAppField stray(Record("Other: x\r\n"), "", "");
    stray.GetNameDashDate(text, false);
    EXPECT_EQ(text, " - 03-15-2011");
}

// With only one form in the catalogue, the prefix is left out.
TEST(RecordDisplayName, OneFormGetsNoPrefix) {
    FakeRecordForms forms({kThreeForms.front()});
    ScopedRecordFormLookup scoped(forms);
    CHtmlAppField record(Record("Contact_Name: Ann Lee\r\n"), "", "");
    std::string text;
    record.GetNameDashDate(text, false);
    EXPECT_EQ(text, "Lee, Ann - 03-15-2011");
}

// Until a call sets them, GetDisplayName follows the form's company flag. GetNameDashDate with
// false uses the object's own flag, which starts cleared, so the name is swapped; once the flag is
// set, the name is kept as written.
TEST(RecordDisplayName, FormDefaultsOnUntilANameCallSetsThem) {
    FakeRecordForms forms(kThreeForms);
    ScopedRecordFormLookup scoped(forms);
    CHtmlAppField record(Record("Company_Name: Acme Trading\r\n"), "Company_Name", "");
    std::string name;
    record.GetDisplayName(name);
    EXPECT_EQ(name, "Acme Trading");  // the form's company flag
    std::string text;
    record.GetNameDashDate(text, false);
    EXPECT_EQ(text, "Trading, Acme - 03-15-2011");  // the object's own flag, 0
    record.SetCompanyNameFlag(true);
    record.GetDisplayName(name);
    EXPECT_EQ(name, "Acme Trading");

    // The object's own second name field wins over the form's.
    CHtmlAppField own(Record("Buyer_Name: Ann Lee\r\nBuyer_Business: Acme\r\nAlt: \r\n"), "Buyer_Name", "Alt");
    own.GetDisplayName(name);
    EXPECT_EQ(name, "Lee, Ann");
}

// With no text, the display name is cleared and the short form is just the dash.
TEST(RecordDisplayName, NullTextGivesOnlyTheDatePart) {
    FakeRecordForms forms(kThreeForms);
    ScopedRecordFormLookup scoped(forms);
    CHtmlAppField record(std::nullopt, "Contact_Name", "");
    std::string text = "stale";
    record.GetDisplayName(text);
    EXPECT_EQ(text, "");
    record.GetShortDateDashName(text, true);
    EXPECT_EQ(text, "-");
}

TEST(RecordFromStore, ReadsByKeyAndMatches) {
    FakeRecordForms forms(kThreeForms);
    ScopedRecordFormLookup scoped_forms(forms);
    const std::map<std::string, std::string> stored = {
        {"Contact\\3", "Contact_Name: Ann Lee\r\n"},
        {"Contact\\4", "NAME: ANN\r\n"},
    };
    // The installed reader looks keys up in the map and gives no text for any other key.
    ScopedRecordTextReader scoped_reader([&](std::string_view key) -> std::optional<std::string> {
        const auto found = stored.find(std::string(key));
        if (found == stored.end()) return std::nullopt;
        return found->second;
    });

    CHtmlAppField record(StoredRecordKey{"Contact\\3"}, "Contact_Name", "");
    ASSERT_TRUE(record.HasText());
    std::string name;
    record.GetDisplayName(name);
    EXPECT_EQ(name, "Lee, Ann");
    EXPECT_FALSE(CHtmlAppField(StoredRecordKey{"Contact\\9"}, "Contact_Name", "").HasText());

    // MatchStoredRecord gives 100 for the stored record whose field differs only in letter case.
    // It gives 0 for a differing record, for a missing key, and for an object with no text of its
    // own.
    CHtmlAppField text(std::string("Name: Ann\r\n"), "", "");
    EXPECT_EQ(text.MatchStoredRecord("Contact\\4"), 100);
    EXPECT_EQ(text.MatchStoredRecord("Contact\\3"), 0);
    EXPECT_EQ(text.MatchStoredRecord("Contact\\9"), 0);
    EXPECT_EQ(CHtmlAppField(std::nullopt, "", "").MatchStoredRecord("Contact\\4"), 0);
}

// Without an installed reader, no key yields any text.
TEST(RecordFromStore, NoStoreInstalledFindsNothing) {
    EXPECT_FALSE(CHtmlAppField(StoredRecordKey{"Contact\\3"}, "Contact_Name", "").HasText());
}

}  // namespace
