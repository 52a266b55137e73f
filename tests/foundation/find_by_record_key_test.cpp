// Which form a stored record belongs to, read through the record store in use.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/form_dbase.h"
#include "foundation/form_template_list.h"
#include "tests/foundation/program_folder_fixture.h"

using namespace foundation;

namespace {

// Builds a catalogue entry holding only a form name and the name field that marks its records.
std::unique_ptr<CHtmlFormTemplate> Form(std::string name, std::string name_field) {
    auto form = std::make_unique<CHtmlFormTemplate>();
    form->form_name = std::move(name);
    form->name_field = std::move(name_field);
    return form;
}

// Stands in for the database store: one row, whatever the key.
class OneRowSqlStore final : public SqlRecordStore {
public:
    bool Connect() override { return true; }
    // Only the key Contact\7 has a row. Its text holds the Contact form's name field, while the
    // text file for the same key holds EmplApp1's, so the two stores give different answers.
    std::optional<std::string> ReadRecord(std::string_view key) override {
        if (key == "Contact\\7") return "Contact_Name: Sql\r\n";
        return std::nullopt;
    }
    bool InsertRecord(std::string&, std::string_view, std::string_view) override { return false; }
    void BeginEnumeration(std::string_view) override {}
    std::optional<std::string> NextRecord(std::string&) override { return std::nullopt; }
};

// SetUp gives the catalogue two forms, told apart by their name fields. FindByRecordKey reads the
// record through the given store and returns the form whose name field the record holds, or null.
class FindByRecordKeyTest : public test_support::ProgramFolderTest {
protected:
    void SetUp() override {
        catalogue_.Add(Form("Contact", "Contact_Name"));
        catalogue_.Add(Form("EmplApp1", "First_Name_001"));
    }
    std::string FormOf(CFormDBase& store, const std::string& key) {
        const CHtmlFormTemplate* form = catalogue_.FindByRecordKey(store, key);
        return form ? form->form_name : "none";
    }
    CHtmlFormTemplateList catalogue_;
};

TEST_F(FindByRecordKeyTest, TextStore) {
    Put("data/Contact/3/app.txt", "Contact_Name: Bo\r\n");
    Put("data/New-Apps/4.txt", "First_Name_001: Ann\r\n");
    Put("data/New-Apps/5.txt", "Other: x\r\n");
    CFormDBase store;
    struct Case {
        const char* key;
        const char* form;
    };
    // A key is a folder and a number joined by a backslash. An empty folder part reads from
    // data/New-Apps, and a ".." folder finds no form.
    const Case cases[] = {
        {"Contact\\3", "Contact"},
        {"\\4", "EmplApp1"},
        {"Contact\\9", "none"},  // no such record
        {"\\5", "none"},         // no form's name field in it
        {"..\\3", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FormOf(store, c.key), c.form);
    }
}

TEST_F(FindByRecordKeyTest, FollowsTheStoreInUse) {
    Put("data/Contact/7/app.txt", "First_Name_001: Text\r\n");
    // Lookups read the text files even when an SQL store has been handed in. UseSqlStore(1)
    // switches lookups to that store, and UseSqlStore(0) switches them back.
    CFormDBase store(std::make_unique<OneRowSqlStore>());
    EXPECT_EQ(FormOf(store, "Contact\\7"), "EmplApp1");
    ASSERT_TRUE(store.UseSqlStore(1));
    EXPECT_EQ(FormOf(store, "Contact\\7"), "Contact");
    EXPECT_EQ(FormOf(store, "Contact\\8"), "none");
    ASSERT_TRUE(store.UseSqlStore(0));
    EXPECT_EQ(FormOf(store, "Contact\\7"), "EmplApp1");
}

}  // namespace
