// Opt-in commands against the record stores, and a form's consent settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/form_dbase.h"
#include "foundation/form_odbc_base.h"
#include "foundation/form_page_lookup.h"
#include "foundation/html_field_data.h"
#include "foundation/form_template_list.h"
#include "mail/opt_in_commands.h"
#include "mail/opt_in_manager.h"
#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/odbc_test_sources.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WriteFileBytes;

namespace {

// Tests opt-in confirmation from start to finish, each test in its own temporary current folder
// with a fake clock. Pend writes one pending record for kKey into the opt-in list.
// ConfirmOptInCommand then receives the command text together with a record store: a file-backed
// CFormDBase, one switched to an in-memory SQL store, or one over a real SQLite forms table. A
// confirmation should set Double_Opt_In to ON in the record the key refers to and use up the
// pending key. The last test reads the name of a form's consent field through GetFormOptInPolicy.
constexpr char kKey[] = "123456789012";
// The record has an empty Double_Opt_In field; kConfirmed differs only in that field's value. A
// record without the field is refused, as the second test shows.
constexpr char kRecord[] = "Name: Ann\r\nDouble_Opt_In: \r\nSingle_Opt_In: ON\r\n";
constexpr char kConfirmed[] = "Name: Ann\r\nDouble_Opt_In: ON\r\nSingle_Opt_In: ON\r\n";
// The key follows the marker with no space between them; the second test shows that a key after a
// space is refused.
const std::string kCommand = std::string("XXXXXCOMMANDXXXXX: @@@@@OPTINCOMMAND@@@@@") + kKey + "\r\n";

// Rows of a form table, kept in memory.
class MemorySqlStore : public foundation::SqlRecordStore {
public:
    // Rows are keyed by the reference, for example "Loan\17". The test keeps a raw pointer so it
    // can read this map after the store has taken ownership.
    std::map<std::string, std::string> rows;
    bool Connect() override { return true; }
    std::optional<std::string> ReadRecord(std::string_view key) override {
        auto row = rows.find(std::string(key));
        if (row == rows.end()) return std::nullopt;
        return row->second;
    }
    // Inserting always fails here; these tests only read and update rows that already exist.
    bool InsertRecord(std::string&, std::string_view, std::string_view) override { return false; }
    // Writes the row whether or not it already exists, and reports success.
    bool UpdateRecord(std::string_view key, std::string_view text) override {
        rows[std::string(key)] = text;
        return true;
    }
    void BeginEnumeration(std::string_view) override {}
    std::optional<std::string> NextRecord(std::string&) override { return std::nullopt; }
};

class OptInCommandTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Makes the temporary folder current, so relative paths such as kOptInListFile and "data/..."
    // resolve inside it. It is declared after folder, so it is built after the folder and
    // destroyed before it.
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::FakeClock clock;
    // Installs the fake clock, so the time Pend stamps and the time ConfirmOptInCommand reads are
    // the same, keeping the record within its age limit.
    platform::ScopedClock scoped{clock};

    // Overwrites the list with exactly one record, so each call replaces any key pended earlier.
    void Pend(const std::string& reference) {
        WriteFileBytes(folder / kOptInListFile, PackPendingOptIns({{kKey, reference, platform::NowSeconds()}}));
    }
    void Put(const std::string& path, const std::string& text) {
        // Creates the nested data folders before the record is written.
        std::filesystem::create_directories((folder / path).parent_path());
        WriteFileBytes(folder / path, text);
    }
};

TEST_F(OptInCommandTest, TheRecordIsMarkedWhereverItLies) {
    // The same reference "Loan\17" is found in either layout: data/<form>/<number>/app.txt or
    // data/New-Apps/<number>.txt.
    for (const char* path : {"data/Loan/17/app.txt", "data/New-Apps/17.txt"}) {
        // Clears the previous pass so that only one layout exists at a time.
        std::filesystem::remove_all(folder / "data");
        Put(path, kRecord);
        Pend("Loan\\17");
        foundation::CFormDBase store;
        EXPECT_TRUE(ConfirmOptInCommand(kCommand, store)) << path;
        EXPECT_EQ(ReadFileBytes(folder / path), kConfirmed) << path;
        // The single pending record was taken, so the list file is left empty.
        EXPECT_EQ(ReadFileBytes(folder / kOptInListFile), "");
    }
}

TEST_F(OptInCommandTest, UnknownUsedOrMissingKeysChangeNothing) {
    Put("data/Loan/17/app.txt", kRecord);
    Pend("Loan\\17");
    const std::string pending = ReadFileBytes(folder / kOptInListFile);
    foundation::CFormDBase store;
    // The inputs are an unknown key, a marker with no key, no marker at all, and a space before
    // the key; none of them may touch the list or the record.
    for (const char* command : {"@@@@@OPTINCOMMAND@@@@@999999999999", "@@@@@OPTINCOMMAND@@@@@", "nothing",
                                "@@@@@OPTINCOMMAND@@@@@ 123456789012"}) {
        EXPECT_FALSE(ConfirmOptInCommand(command, store)) << command;
        EXPECT_EQ(ReadFileBytes(folder / kOptInListFile), pending) << command;
        EXPECT_EQ(ReadFileBytes(folder / "data/Loan/17/app.txt"), kRecord) << command;
    }
    EXPECT_TRUE(ConfirmOptInCommand(kCommand, store));
    Put("data/Loan/17/app.txt", kRecord);
    // The key was removed by the success above, so the restored unconfirmed record stays
    // unconfirmed.
    EXPECT_FALSE(ConfirmOptInCommand(kCommand, store));  // used once already
    EXPECT_EQ(ReadFileBytes(folder / "data/Loan/17/app.txt"), kRecord);
    // A record without the field is left as it was.
    Put("data/Loan/18/app.txt", "Name: Bob\r\n");
    // kKey now points at Loan\18, whose record has no Double_Opt_In field, so confirmation fails.
    Pend("Loan\\18");
    EXPECT_FALSE(ConfirmOptInCommand(kCommand, store));
    EXPECT_EQ(ReadFileBytes(folder / "data/Loan/18/app.txt"), "Name: Bob\r\n");
}

TEST_F(OptInCommandTest, TheOdbcStoreUpdatesTheRow) {
    auto sql = std::make_unique<MemorySqlStore>();
    // The pointer must be taken before the move, because the unique_ptr is empty afterwards. It
    // stays valid for as long as the store lives.
    MemorySqlStore* rows = sql.get();
    rows->rows["Loan\\17"] = kRecord;
    foundation::CFormDBase store(std::move(sql));
    // Switches record access from the data files to the SQL store.
    ASSERT_TRUE(store.UseSqlStore(1));
    Pend("Loan\\17");
    EXPECT_TRUE(ConfirmOptInCommand(kCommand, store));
    EXPECT_EQ(rows->rows["Loan\\17"], kConfirmed);
}

TEST_F(OptInCommandTest, ARowOfTheFormsTableInSqlite) {
    test_support::OdbcTestDatabase database(test_support::OdbcDriverKind::Sqlite, folder.path());
    // The test database's name goes into VexilSQL.dat in the current folder before the store is
    // used.
    WriteFileBytes(folder / "VexilSQL.dat", database.Name());
    foundation::CHtmlFormTemplateList catalogue;
    auto form = std::make_unique<foundation::CHtmlFormTemplate>();
    form->form_name = "Loan";
    form->name_field = "Name";
    form->page_path = "srchtm/Loan.htm";
    Put(form->page_path, "<form><input type=text name=Name><input type=checkbox name=Single_Opt_In></form>");
    ASSERT_TRUE(catalogue.Add(std::move(form)));
    // Sets the global page lookup from this catalogue; the last line of the test clears it again.
    foundation::SetFormPageLookup(foundation::FormPageLookupFor(catalogue));
    foundation::CatalogueOdbcForms forms(catalogue);
    auto sql = std::make_unique<foundation::CFormOdbcBase>(forms);
    foundation::CFormOdbcBase* odbc = sql.get();
    foundation::CFormDBase store(std::move(sql));
    ASSERT_TRUE(store.UseSqlStore(1));
    ASSERT_EQ(odbc->CreateFormTable("Loan"), 0);
    std::string key;
    // Fills key with the new row's reference, which Pend then registers.
    ASSERT_TRUE(store.SaveNewRecord("Loan", kRecord, key));
    Pend(key);
    EXPECT_TRUE(ConfirmOptInCommand(kCommand, store));
    std::string value;
    // Reads the row directly, bypassing the store, and extracts the field's value.
    foundation::CHtmlFieldData(odbc->ReadRecord(key)).GetFieldValue("Double_Opt_In", value);
    EXPECT_EQ(value, "ON");
    EXPECT_FALSE(ConfirmOptInCommand(kCommand, store));
    foundation::SetFormPageLookup(nullptr);
}

TEST_F(OptInCommandTest, TheFormsConsentField) {
    foundation::CHtmlFormTemplateList forms;
    auto add = [&](const char* name, const char* field) {
        auto form = std::make_unique<foundation::CHtmlFormTemplate>();
        form->form_name = name;
        form->opt_in_check_field = field;
        ASSERT_TRUE(forms.Add(std::move(form)));
    };
    add("Loan", "");
    add("Card", "Consent");
    // An empty check field and an unknown form both fall back to "Single_Opt_In". The form name is
    // matched regardless of case, so "card" finds "Card".
    EXPECT_EQ(GetFormOptInPolicy(forms, "Loan"), "Single_Opt_In");
    EXPECT_EQ(GetFormOptInPolicy(forms, "Unknown"), "Single_Opt_In");
    EXPECT_EQ(GetFormOptInPolicy(forms, "card"), "Consent");
}

}  // namespace
