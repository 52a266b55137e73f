// The ODBC record store on both drivers it supports: SQLite through the SQLite3 driver and PostgreSQL
// through psqlODBC, each a real database made by the test.
#include "foundation/form_odbc_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/html_field_data.h"
#include "platform/message_sink.h"
#include "tests/foundation/odbc_test_forms.h"
#include "tests/support/current_folder.h"
#include "tests/support/odbc_test_sources.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::CFormOdbcBase;
using foundation::kTableColumnsListed;
using test_support::OdbcDriverKind;
using test_support::TestOdbcForms;

// The six columns every form table gets after its page fields, in this order, as the
// CreateFormTable test expects.
const std::vector<std::string> kSystemFields = {"Single_Opt_In",   "Double_Opt_In", "XYZ99_file_owner",
                                                "creation_time",   "creation_date", "File_Seen"};

// The text a Loan row reads back as: its three fields, then the system fields.
std::string LoanText(const std::string& name, const std::string& comments = "", const std::string& age = "",
                     const std::string& owner = "") {
    // Page fields come in column order, each as "Field: value\r\n", then every system field, all
    // empty except the owner. LoanText("Ann") begins "Name: Ann\r\nComments: \r\nAge: \r\n".
    std::string text = "Name: " + name + "\r\nComments: " + comments + "\r\nAge: " + age + "\r\n";
    for (const auto& field : kSystemFields) text += field + ": " + (field == "XYZ99_file_owner" ? owner : "") + "\r\n";
    return text;
}

// Each test runs once per driver. It gets a fresh temporary folder made current, a sink that
// captures messages, a new database in that folder, and a catalogue holding Loan.
class FormOdbcStoreTest : public ::testing::TestWithParam<OdbcDriverKind> {
protected:
    void SetUp() override {
        database = std::make_unique<test_support::OdbcTestDatabase>(GetParam(), folder.path());
        forms.Set(TestOdbcForms::Loan());
    }

    // A program's store: a cache of its own on the same database.
    std::unique_ptr<CFormOdbcBase> NewStore() {
        // Record ids come from the fixture's counter, so a test can predict each key from
        // ids.next.
        auto store = std::make_unique<CFormOdbcBase>(forms, [this](std::string& id) { return ids(id); });
        // A failed Open is reported with the store's last message, and the store is still
        // returned.
        EXPECT_TRUE(store->Open(database->Name())) << store->LastMessage();
        return store;
    }

    std::vector<std::string> Columns(CFormOdbcBase& store, const std::string& table) {
        std::vector<std::string> names;
        store.ListTableColumns(table, names);
        return names;
    }

    // Every row of the form, by walking it.
    std::vector<std::pair<std::string, std::string>> Rows(CFormOdbcBase& store, const std::string& form) {
        std::vector<std::pair<std::string, std::string>> rows;
        store.BeginEnumeration(form);
        std::string key;
        while (auto text = store.NextRecord(key)) rows.emplace_back(key, *text);
        // Sorting makes comparisons independent of the order in which a driver returns rows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Members are built in declaration order and destroyed in reverse: the folder exists before it
    // is made current, and the sink exists before it is installed and outlives its installation.
    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped_sink{sink};
    std::unique_ptr<test_support::OdbcTestDatabase> database;
    TestOdbcForms forms;
    test_support::CountingIds ids;
};

TEST_P(FormOdbcStoreTest, TheFormTableHasTheIndexThePageAndTheSystemFields) {
    auto store = NewStore();
    // CreateFormTable returns 0 when it makes the table and -1 when the table already exists. In
    // the second case the columns are unchanged.
    EXPECT_EQ(store->CreateFormTable("Loan"), 0) << store->LastMessage();
    std::vector<std::string> names;
    EXPECT_EQ(store->ListTableColumns("Loan", names), kTableColumnsListed);
    // The index column is the form name plus "_Index", followed by the page's three fields and the
    // six system fields, 10 columns in all.
    std::vector<std::string> expected = {"Loan_Index", "Name", "Comments", "Age"};
    expected.insert(expected.end(), kSystemFields.begin(), kSystemFields.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(store->CreateFormTable("Loan"), -1);
    EXPECT_EQ(Columns(*store, "Loan"), expected);
}

TEST_P(FormOdbcStoreTest, RecordsAreStoredAndReadWhole) {
    // A 3000-character comment and a 300-character name check that values are not cut short.
    const std::string long_comments(3000, 'c');
    const std::string long_name(300, 'n');
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        // Continuation lines belong to the value; leading blanks go, the rest stays.
        {"Name: Ann Lee\r\nComments:  first\r\nsecond part\r\nAge: 4\r\n",
         LoanText("Ann Lee", "first\r\nsecond part", "4")},
        {"Name: Ann\r\nComments: a\tb\r\n\r\n\r\n", LoanText("Ann", "a\tb")},
        {"Name: O'Neil\r\n", LoanText("O'Neil")},
        {"Name: " + long_name + "\r\nComments: " + long_comments + "\r\n", LoanText(long_name, long_comments)},
        // A field twice: the first wins, as GetFieldValue reads it.
        {"Name: Ann\r\nName: Bob\r\n", LoanText("Ann")},
        // A field that is not a column goes with its continuation lines.
        {"Extra: x\r\nmore x\r\nName: Eve\r\n", LoanText("Eve")},
        {"Name: Gr\xC3\xBC\xC3\x9F" "e\r\n", LoanText("Gr\xC3\xBC\xC3\x9F" "e")},
        {"Name: Caf\xE9\r\n", LoanText("Caf\xC3\xA9")},
        {"Name: x'); DROP TABLE \"Loan\"; --\r\n", LoanText("x'); DROP TABLE \"Loan\"; --")},
        {"name: lower case\nAGE: 9\n", LoanText("lower case", "", "9")},
    };
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0) << store->LastMessage();
    for (const auto& c : cases) {
        std::string key;
        ASSERT_TRUE(store->InsertRecord(key, "Loan", c.text)) << store->LastMessage();
        // A key is the form name, a backslash, and the id just handed out.
        EXPECT_EQ(key, "Loan\\" + std::to_string(ids.next - 1));
        auto read = store->ReadRecord(key);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    }
    // Quotes and statement-like text in the values were stored as plain data: the table still has
    // all 10 columns.
    EXPECT_EQ(Columns(*store, "Loan").size(), 10u);  // the table is intact
    // The record reader sees a multi-line value as the text store's copy gives it.
    std::string key;
    ASSERT_TRUE(store->InsertRecord(key, "Loan", cases[0].text));
    std::string comments;
    // CHtmlFieldData joins continuation lines without the line break, so both the row read back
    // and the original text give "firstsecond part".
    EXPECT_TRUE(foundation::CHtmlFieldData(store->ReadRecord(key)).GetFieldValue("Comments", comments));
    EXPECT_EQ(comments, "firstsecond part");
    EXPECT_TRUE(foundation::CHtmlFieldData(cases[0].text).GetFieldValue("Comments", comments));
    EXPECT_EQ(comments, "firstsecond part");
    // One row for each case plus the extra insert above.
    EXPECT_EQ(Rows(*store, "Loan").size(), std::size(cases) + 1);
    // No case produced a message.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_P(FormOdbcStoreTest, KeysAreValuesNeverSql) {
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0);
    std::string first, second;
    ASSERT_TRUE(store->InsertRecord(first, "Loan", "Name: Ann\r\n"));
    ASSERT_TRUE(store->InsertRecord(second, "Loan", "Name: Bob\r\n"));

    // Keys holding quote characters match no row and change nothing; the Rows check below shows
    // both records unchanged.
    EXPECT_FALSE(store->ReadRecord("Loan\\17' OR '1'='1").has_value());
    EXPECT_FALSE(store->DeleteRecord("Loan\\17' OR '1'='1"));
    EXPECT_FALSE(store->UpdateRecord("Loan\\1' OR '1'='1", "Name: Mallory\r\n"));
    EXPECT_EQ(Rows(*store, "Loan"),
              (std::vector<std::pair<std::string, std::string>>{{first, LoanText("Ann")}, {second, LoanText("Bob")}}));

    // A missing row shows the last message and reads as none.
    sink.messages.clear();
    // A missing row gives no text and exactly one message.
    EXPECT_FALSE(store->ReadRecord("Loan\\99").has_value());
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_P(FormOdbcStoreTest, UpdateChangesOnlyTheFieldsOfTheTextAndDeleteRemovesTheRow) {
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0);
    std::string key;
    ASSERT_TRUE(store->InsertRecord(key, "Loan", "Name: Ann\r\nAge: 4\r\n"));
    // Only fields named in the text change. Name stays "Ann", Age becomes 5, Comments keeps its
    // continuation line, and Extra, which is not a column, is dropped.
    ASSERT_TRUE(store->UpdateRecord(key, "Age: 5\r\nComments: one\r\ntwo\r\nExtra: y\r\n"));
    EXPECT_EQ(store->ReadRecord(key), LoanText("Ann", "one\r\ntwo", "5"));
    EXPECT_TRUE(store->DeleteRecord(key));
    // The row is already gone, so the second delete fails.
    EXPECT_FALSE(store->DeleteRecord(key));
    EXPECT_TRUE(Rows(*store, "Loan").empty());
}

// Updating each row during the walk must not make the walk skip or repeat rows. Rows may come in
// any order, so the keys are sorted before comparing.
TEST_P(FormOdbcStoreTest, WalksGiveEveryRowOnceEvenWhileUpdating) {
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0);
    std::vector<std::string> keys(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(store->InsertRecord(keys[i], "Loan", "Name: N" + std::to_string(i) + "\r\nXYZ99_file_owner: clerk1\r\n"));
    }
    std::string key = "before";
    std::vector<std::string> seen;
    store->BeginEnumeration("Loan");
    while (auto text = store->NextRecord(key)) {
        seen.push_back(key);
        EXPECT_NE(text->find("XYZ99_file_owner: clerk1\r\n"), std::string::npos) << key;
        std::string changed = *text;
        // Swaps the six characters "clerk1" for "clerk2" in the row's own text, then writes it
        // back.
        changed.replace(changed.find("clerk1"), 6, "clerk2");
        EXPECT_TRUE(store->UpdateRecord(key, changed)) << store->LastMessage();
    }
    // The NextRecord call that ends the walk leaves the key at the last row it gave.
    EXPECT_EQ(key, seen.back());  // the end leaves the key as it was
    std::sort(seen.begin(), seen.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(seen, keys);
    for (const auto& [row_key, text] : Rows(*store, "Loan")) {
        EXPECT_NE(text.find("XYZ99_file_owner: clerk2\r\n"), std::string::npos) << row_key;
    }
    // After the end, further calls still give nothing.
    EXPECT_FALSE(store->NextRecord(key).has_value());
}

TEST_P(FormOdbcStoreTest, ColumnsFollowThePage) {
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0);
    std::string key;
    ASSERT_TRUE(store->InsertRecord(key, "Loan", "Name: Ann\r\n"));

    // The page gains Phone: the next insert adds the column and stores it.
    auto& loan = forms.Get("Loan");
    loan.fields.push_back("Phone");
    loan.kinds.push_back("text");
    // A later page time marks the page as changed. The next insert then adds the Phone column,
    // giving 11.
    loan.page_time += 10;
    ASSERT_TRUE(store->InsertRecord(key, "Loan", "Name: Bob\r\nPhone: 555\r\n"));
    EXPECT_EQ(Columns(*store, "Loan").size(), 11u);
    EXPECT_NE(store->ReadRecord(key)->find("Phone: 555\r\n"), std::string::npos);

    // Another program start: the columns are all there; nothing is added.
    auto second = NewStore();
    // A second store on the same database finds all 11 columns in place and adds none.
    ASSERT_TRUE(second->InsertRecord(key, "Loan", "Name: Cy\r\n"));
    EXPECT_EQ(Columns(*second, "Loan").size(), 11u);

    // The page spells Name as NAME: the column Name serves; the text says NAME.
    loan.fields[0] = "NAME";
    loan.page_time += 10;
    ASSERT_TRUE(second->InsertRecord(key, "Loan", "NAME: Dee\r\n"));
    auto columns = Columns(*second, "Loan");
    EXPECT_EQ(columns.size(), 11u);
    EXPECT_EQ(columns[1], "Name");
    EXPECT_EQ(second->ReadRecord(key)->substr(0, 11), "NAME: Dee\r\n");
}

TEST_P(FormOdbcStoreTest, WithoutAPageTheTableServes) {
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("Loan"), 0);
    // A page time of 0 means there is no page. The table's own columns are then used, including
    // system fields such as File_Seen.
    forms.Get("Loan").page_time = 0;  // the page is deleted
    auto later = NewStore();
    std::string key;
    ASSERT_TRUE(later->InsertRecord(key, "Loan", "Name: Ann\r\nComments: c\r\nAge: 4\r\nFile_Seen: 1\r\n"));
    EXPECT_NE(later->ReadRecord(key)->find("Name: Ann\r\nComments: c\r\nAge: 4\r\n"), std::string::npos);
    EXPECT_NE(later->ReadRecord(key)->find("File_Seen: 1\r\n"), std::string::npos);

    // Neither page nor table: nothing is stored, and the message names the form.
    forms.Set({"Contact", 0, {}, {}});
    sink.messages.clear();
    EXPECT_FALSE(later->InsertRecord(key, "Contact", "Name: Bob\r\n"));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find("Contact"), std::string::npos);
    EXPECT_TRUE(Columns(*later, "Contact").empty());
}

TEST_P(FormOdbcStoreTest, FormsOutsideTheCatalogueAndLookAlikeTables) {
    // The two names differ only where My_Form has an underscore. My_Form's listing must hold its
    // own 8 columns (index, A and six system fields), not MyXForm's.
    forms.Set({"My_Form", 1000, {"A"}, {"text"}});
    forms.Set({"MyXForm", 1000, {"B", "C"}, {"text", "text"}});
    auto store = NewStore();
    ASSERT_EQ(store->CreateFormTable("MyXForm"), 0);
    ASSERT_EQ(store->CreateFormTable("My_Form"), 0);
    EXPECT_EQ(Columns(*store, "My_Form").size(), 8u);
    EXPECT_EQ(Columns(*store, "My_Form")[0], "My_Form_Index");

    std::string key = "unchanged";
    // A form with no page and no table stores nothing, and a walk over it gives no rows and leaves
    // the key as it was.
    EXPECT_FALSE(store->InsertRecord(key, "Nowhere", "Name: Ann\r\n"));
    store->BeginEnumeration("Nowhere");
    EXPECT_FALSE(store->NextRecord(key).has_value());
    EXPECT_EQ(key, "unchanged");
}

// Suites are named by driver so results show which database they ran on.
INSTANTIATE_TEST_SUITE_P(Drivers, FormOdbcStoreTest, ::testing::Values(OdbcDriverKind::Sqlite, OdbcDriverKind::Postgres),
                         [](const auto& info) { return info.param == OdbcDriverKind::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
