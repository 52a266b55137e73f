// The text store moved into the ODBC store, the store choice, the PayPal form's table hook, and the record
// store facade in its ODBC mode, over a real catalogue with form pages.
#include "foundation/odbc_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/form_page_lookup.h"
#include "foundation/paypal_form_config.h"
#include "foundation/record_paths.h"
#include "platform/message_sink.h"
#include "platform/odbc_statement.h"
#include "platform/process.h"
#include "tests/foundation/program_folder_fixture.h"
#include "tests/support/processes_at_once.h"
#include "tests/support/odbc_test_sources.h"

namespace {

using namespace foundation;
using test_support::OdbcDriverKind;

// The tests expect the named inputs of these pages as record fields: Loan yields Name, Comments
// and Age, and Contact yields Contact_Name and Phone.
const char kLoanPage[] =
    "<html><form action=x><input type=text name=Name><textarea name=Comments></textarea>"
    "<input type=text name=Age></form></html>";
const char kContactPage[] = "<form><input type=text name=Contact_Name><input type=text name=Phone></form>";

// The fixture is parameterized by driver. Each test gets a program folder with a fake clock,
// VexilSQL.dat naming a fresh test database, two catalogued forms with pages, and a CFormDBase
// facade. The facade owns the CFormOdbcBase, while odbc keeps a raw pointer to that same object.
class OdbcConversionTest : public test_support::ProgramFolderTest,
                           public ::testing::WithParamInterface<OdbcDriverKind> {
protected:
    void SetUp() override { Prepare(GetParam()); }

    void Prepare(OdbcDriverKind kind) {
        database = std::make_unique<test_support::OdbcTestDatabase>(kind, folder_.path());
        Put("VexilSQL.dat", database->Name());
        AddForm("Contact", "Contact_Name", kContactPage);
        AddForm("Loan", "Name", kLoanPage);
        // The lookup is installed globally so that form pages are found through this catalogue,
        // and TearDown clears it for later tests.
        SetFormPageLookup(FormPageLookupFor(catalogue));
        auto sql = std::make_unique<CFormOdbcBase>(forms);
        // The pointer is taken before the move. It stays valid as long as store owns the object.
        odbc = sql.get();
        store = std::make_unique<CFormDBase>(std::move(sql));
    }
    void TearDown() override { SetFormPageLookup(nullptr); }

    void AddForm(const std::string& name, const std::string& name_field, const std::string& page) {
        auto form = std::make_unique<CHtmlFormTemplate>();
        form->form_name = name;
        form->name_field = name_field;
        form->page_path = "srchtm/" + name + ".htm";
        Put(form->page_path, page);
        catalogue.Add(std::move(form));
    }

    // Every row of a form's table, read by a connection of its own: key and text, sorted.
    std::vector<std::pair<std::string, std::string>> Rows(const std::string& form) {
        CFormOdbcBase reader(forms);
        EXPECT_TRUE(reader.Open(database->Name()));
        std::vector<std::pair<std::string, std::string>> rows;
        reader.BeginEnumeration(form);
        std::string key;
        while (auto text = reader.NextRecord(key)) rows.emplace_back(key, *text);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Three records are filed under forms and two are saved unfiled: one whose fields match
    // Contact and one that matches no form. Their keys are kept for the checks.
    void FillTextStore() {
        std::string key;
        CFormTextDBase& text = store->TextStore();
        ASSERT_TRUE(text.FileRecordUnderForm("Loan", "Name: Ann Lee\r\nComments:  first\r\nsecond part\r\nAge: 4\r\n", key, ""));
        ASSERT_TRUE(text.FileRecordUnderForm("Loan", "Name: O'Neil\r\n", key, ""));
        ASSERT_TRUE(text.FileRecordUnderForm("Contact", "Contact_Name: Filed Co\r\n", key, ""));
        ASSERT_TRUE(text.SaveNewRecord("", "Phone: 1\r\nContact_Name: Unfiled Co\r\n", unfiled_contact));
        ASSERT_TRUE(text.SaveNewRecord("", "Nothing: here\r\n", unmatched));
    }

    // A fresh CProgramOptions reads Options.txt anew, so the value reflects what the conversion
    // wrote. An empty optional means the file could not be read.
    std::optional<int> IsSql() { return CProgramOptions().GetIsSql(); }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped_sink{sink};
    std::unique_ptr<test_support::OdbcTestDatabase> database;
    CHtmlFormTemplateList catalogue;
    CatalogueOdbcForms forms{catalogue};
    CFormOdbcBase* odbc = nullptr;
    std::unique_ptr<CFormDBase> store;
    std::string unfiled_contact, unmatched;
    const std::vector<std::string> form_list{"Contact", "Loan"};
};

// Conversion copies the filed records and the matchable unfiled ones into each form's table, keeps
// the unfiled record's id in its Contact key, and leaves the unmatched text in the text store. It
// also sets ISSQL to 1. The first Loan row shows normalized text: the doubled blank after
// "Comments:" is cut, and columns the record lacks are written empty.
TEST_P(OdbcConversionTest, TheTextStoreMovesOverOnceAndWhole) {
    FillTextStore();
    CProgramOptions options;
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionDone);
    EXPECT_EQ(sink.messages, (std::vector<std::string>{kConversionStartMessage, kConversionDoneMessage}));
    auto loans = Rows("Loan");
    ASSERT_EQ(loans.size(), 2u);
    EXPECT_TRUE(loans[0].second.starts_with("Name: Ann Lee\r\nComments: first\r\nsecond part\r\nAge: 4\r\nSingle_Opt_In: \r\n"))
        << loans[0].second;
    EXPECT_TRUE(loans[1].second.starts_with("Name: O'Neil\r\nComments: \r\n")) << loans[1].second;
    auto contacts = Rows("Contact");
    ASSERT_EQ(contacts.size(), 2u);
    std::string form, id;
    SplitRecordKey(unfiled_contact, form, id);
    EXPECT_EQ(contacts[0].first == "Contact\\" + id || contacts[1].first == "Contact\\" + id, true);
    EXPECT_TRUE(store->TextStore().ReadRecord(unmatched).has_value());  // no form: stays unfiled
    EXPECT_EQ(IsSql(), 1);

    // Run again with the option cleared: nothing new.
    Put("Options.txt", "");
    // The counts stay at two, so rows already moved are not inserted twice.
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionDone);
    EXPECT_EQ(Rows("Loan").size(), 2u);
    EXPECT_EQ(Rows("Contact").size(), 2u);

    // With the option set, nothing is shown or changed.
    sink.messages.clear();
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionDone);
    EXPECT_TRUE(sink.messages.empty());
}

// UseSqlStore(1) switches the facade to the ODBC store. A SaveNewRecord key is the form name, a
// backslash and the last issued id, and FileRecordUnderForm issues its own id instead of the given
// "\\99". ReadRecord lists the columns in order, so an empty Comments sits between Name and Age,
// and the walk yields exactly the two saved keys.
TEST_P(OdbcConversionTest, TheFacadeStoresReadsAndWalksInOdbcMode) {
    ASSERT_TRUE(store->UseSqlStore(1));
    EXPECT_EQ(odbc->CreateFormTable("Loan"), 0);
    std::string key;
    ASSERT_TRUE(store->SaveNewRecord("Loan", "Name: Ann\r\nAge: 4\r\n", key));
    EXPECT_EQ(key, "Loan\\" + store->LastIssuedRecordId());
    std::string filed;
    ASSERT_TRUE(store->FileRecordUnderForm(filed, "Name: Bob\r\n", "Loan", "\\99"));
    EXPECT_NE(filed, "Loan\\99");
    auto read = store->ReadRecord(key);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->starts_with("Name: Ann\r\nComments: \r\nAge: 4\r\n")) << *read;
    store->BeginEnumeration(true, "Loan");
    std::set<std::string> keys;
    std::string walked;
    while (store->NextRecord(walked)) keys.insert(walked);
    EXPECT_EQ(keys, (std::set<std::string>{key, filed}));
}

// A hand-made Loan table with a NOT NULL column the records cannot fill makes an insert fail.
// Conversion then returns kConversionRowFailed, the Contact rows moved before it remain, and ISSQL
// stays 0. Once the table is dropped a rerun completes, and Contact still holds two rows, not
// four.
TEST_P(OdbcConversionTest, AFailedRowStopsAndARerunCompletes) {
    FillTextStore();
    {
        platform::OdbcConnection admin;
        ASSERT_TRUE(admin.Connect(database->ConnectionText()));
        platform::OdbcStatement statement(admin);
        ASSERT_TRUE(statement.Execute("CREATE TABLE \"Loan\" (\"Loan_Index\" VARCHAR(255), \"Name\" TEXT, \"Extra\" TEXT NOT NULL)"))
            << statement.LastMessage();
    }
    CProgramOptions options;
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionRowFailed);
    EXPECT_EQ(Rows("Contact").size(), 2u);
    EXPECT_EQ(IsSql(), 0);
    {
        platform::OdbcConnection admin;
        ASSERT_TRUE(admin.Connect(database->ConnectionText()));
        platform::OdbcStatement statement(admin);
        ASSERT_TRUE(statement.Execute("DROP TABLE \"Loan\"")) << statement.LastMessage();
    }
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionDone);
    EXPECT_EQ(Rows("Loan").size(), 2u);
    EXPECT_EQ(Rows("Contact").size(), 2u);
}

// The name generator gives each driver a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcConversionTest, ::testing::Values(OdbcDriverKind::Sqlite, OdbcDriverKind::Postgres),
                         [](const auto& info) { return info.param == OdbcDriverKind::Sqlite ? "Sqlite" : "Postgres"; });

// These tests run on SQLite only. SetUp is overridden because this fixture is used with TEST_F and
// so has no parameter for GetParam to return.
class OdbcStoreChoiceTest : public OdbcConversionTest {
protected:
    void SetUp() override { Prepare(OdbcDriverKind::Sqlite); }
};

// A data source name that cannot be reached makes conversion return kConversionNoDataSource and
// ChooseSqlStore refuse, leaving the facade in text mode with no ISSQL line written. Once
// VexilSQL.dat names the real database, ChooseSqlStore succeeds and records ISSQL as 1.
TEST_F(OdbcStoreChoiceTest, AnUnreachableDataSourceKeepsTheTextStore) {
    Put("VexilSQL.dat", "Nowhere");
    CProgramOptions options;
    EXPECT_EQ(ConvertTextStoreToSql(*store, *odbc, catalogue, form_list, options), kConversionNoDataSource);
    EXPECT_EQ(IsSql(), 0);
    EXPECT_FALSE(ChooseSqlStore(*store, options));
    EXPECT_FALSE(store->IsSqlMode());
    EXPECT_EQ(IsSql(), 0);
    EXPECT_FALSE(Exists("Options.txt") && Read("Options.txt").find("ISSQL") != std::string::npos);

    Put("VexilSQL.dat", database->Name());
    EXPECT_TRUE(ChooseSqlStore(*store, options));
    EXPECT_EQ(IsSql(), 1);
}

// Installing the PayPal form type creates its table through the hook only when the facade is in
// ODBC mode. The first install, in text mode, leaves the table without columns, and the second
// creates it with PAYPAL_TRANSACTION_Index as the first column.
TEST_F(OdbcStoreChoiceTest, ThePayPalFormGetsItsTableOnlyInOdbcMode) {
    SetFormTableHookFor(*store);
    AddForm(kPayPalFormName, "txn_id", "");
    Put("paypal/PAYPAL_TRANSACTION.txt", "");
    InstallPayPalFormType();
    std::vector<std::string> columns;
    ASSERT_TRUE(odbc->Open(database->Name()));
    EXPECT_EQ(odbc->ListTableColumns(kPayPalFormName, columns), kTableHasNoColumns);

    ASSERT_TRUE(store->UseSqlStore(1));
    std::remove("Config/PAYPAL_TRANSACTION.txt");
    InstallPayPalFormType();
    SetFormTableHook(nullptr);
    EXPECT_EQ(odbc->ListTableColumns(kPayPalFormName, columns), kTableColumnsListed);
    EXPECT_EQ(columns[0], "PAYPAL_TRANSACTION_Index");
}

TEST_F(OdbcStoreChoiceTest, TwoProgramsInsertIntoOneSqliteDatabase) {
    // Each program takes ids from the shared counter and inserts 100 rows.
    ASSERT_TRUE(store->UseSqlStore(1));
    ASSERT_EQ(odbc->CreateFormTable("Loan"), 0);
    // The arguments are the file_peer_PATH program, the program folder, the command, the form and
    // the row count for each copy.
    const std::vector<std::string> argv = {file_peer_PATH, folder_.str(), "odbcinsert", "Loan", "100"};
    for (const auto& outcome : test_support::RunAtOnce({argv, argv}, true)) {
        EXPECT_EQ(outcome.status, 0) << outcome.output;
    }
    // 200 rows with 200 distinct keys show that the two programs never received the same id.
    auto rows = Rows("Loan");
    std::set<std::string> keys;
    for (const auto& row : rows) keys.insert(row.first);
    EXPECT_EQ(rows.size(), 200u);
    EXPECT_EQ(keys.size(), 200u);
}

}  // namespace
