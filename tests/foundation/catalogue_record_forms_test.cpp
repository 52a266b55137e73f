// Record names and the record export with the real form catalogue behind them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/catalogue_record_forms.h"
#include "foundation/form_dbase.h"
#include "foundation/html_app_field.h"
#include "foundation/record_csv_export.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// Builds a form template with its name field, company flag and second name field; lookups by key
// field resolve to these templates.
std::unique_ptr<CHtmlFormTemplate> Form(const char* name, const char* name_field, bool company,
                                        const char* second_name_field) {
    auto form = std::make_unique<CHtmlFormTemplate>();
    form->form_name = name;
    form->name_field = name_field;
    form->company_name_flag = company;
    form->second_name_field = second_name_field;
    return form;
}

// Members are built in order: the temp folder, the switch into it as the current folder, the
// catalogue, the lookup over it, and finally its installation. Destruction runs the reverse way.
class CatalogueRecordFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created relative to the temp folder, which is already the current folder.
        std::filesystem::create_directory("data");
        forms_.Add(Form("Contact", "Contact_Name", false, ""));
        forms_.Add(Form("BusVisa", "Company_Name", true, ""));
        forms_.Add(Form("Orders", "Buyer_Name", false, "Buyer_Business"));
    }
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
    CHtmlFormTemplateList forms_;
    CatalogueRecordForms lookup_{forms_};
    ScopedRecordFormLookup scoped_{lookup_};
};

const char* const kDate = "creation_date: 03-15-2011\r\n";

TEST_F(CatalogueRecordFormsTest, DisplayNames) {
    struct Case {
        std::string text, name_field;
        int call;  // 0 GetShortDateDashName(0), 1 GetShortDateDashName(1), 2 GetNameDashDate(0), 3 GetDisplayName
        std::string result;
    };
    // A person's name is turned into "Last, First". A company form keeps its name as is for
    // GetDisplayName, but GetNameDashDate still reverses it. A filled second name field keeps the
    // name unreversed, while an empty one does not. GetNameDashDate prefixes the form name and a
    // dash. The short date has a two-digit year. A record with no known name field gives only the
    // date part.
    const std::vector<Case> cases = {
        {std::string("Contact_Name: Ann Lee\r\n") + kDate, "Contact_Name", 0, "03-15-11-Lee, Ann"},
        {std::string("Contact_Name: Ann Lee\r\n") + kDate, "", 2, "Contact-Lee, Ann - 03-15-2011"},
        {std::string("Company_Name: Acme Trading\r\n") + kDate, "Company_Name", 3, "Acme Trading"},
        {std::string("Company_Name: Acme Trading\r\n") + kDate, "Company_Name", 2, "Trading, Acme - 03-15-2011"},
        {std::string("Buyer_Name: Ann Lee\r\nBuyer_Business: Acme\r\n") + kDate, "Buyer_Name", 1, "03-15-11-Ann Lee"},
        {std::string("Buyer_Name: Ann Lee\r\nBuyer_Business:\r\n") + kDate, "Buyer_Name", 1, "03-15-11-Lee, Ann"},
        {std::string("Other: x\r\n") + kDate, "", 2, " - 03-15-2011"},
    };
    for (const auto& c : cases) {
        CHtmlAppField record(c.text, c.name_field, "");
        std::string text;
        switch (c.call) {
            case 0: record.GetShortDateDashName(text, false); break;
            case 1: record.GetShortDateDashName(text, true); break;
            case 2: record.GetNameDashDate(text, false); break;
            case 3: record.GetDisplayName(text); break;
        }
        EXPECT_EQ(text, c.result) << c.text;
    }
    std::string text;
    CHtmlAppField(std::string("Contact_Name: Ann Lee\r\n") + kDate, "", "").GetNameColonDate(text);
    EXPECT_EQ(text, "Lee, Ann: 03-15-2011");
}

TEST_F(CatalogueRecordFormsTest, OneFormGetsNoPrefixAndFormsWithoutNameFieldNameNothing) {
    // With one form left, the form-name prefix disappears.
    forms_.Remove("BusVisa");
    forms_.Remove("Orders");
    std::string text;
    CHtmlAppField(std::string("Contact_Name: Ann Lee\r\n") + kDate, "", "").GetNameDashDate(text, false);
    EXPECT_EQ(text, "Lee, Ann - 03-15-2011");

    // A form with an empty name field is not found by an empty key field, so a record without a
    // known name field still names nothing.
    forms_.Add(Form("Blank", "", true, "Other"));
    EXPECT_EQ(lookup_.GetFormNameByKeyField(""), "");
    EXPECT_FALSE(lookup_.GetCompanyNameFlag(""));
    EXPECT_EQ(lookup_.GetSecondNameField(""), "");
    CHtmlAppField(std::string("Other: x\r\n") + kDate, "", "").GetNameDashDate(text, true);
    EXPECT_EQ(text, " - 03-15-2011");
}

TEST_F(CatalogueRecordFormsTest, ExportNamesTheFileByTheFormsNameField) {
    std::filesystem::create_directories("export/Contact");
    std::filesystem::create_directories("exp");
    // The export format file lists a single City column. The output holds the quoted value, a
    // trailing comma and CRLF.
    test_support::WriteFileBytes("export/Contact/1.txt",
                                 "FORMAT=COMMAWO\r\n{\r\n(\r\nFIELDNAME=City\r\nCOLUMNNAME=City\r\n)\r\n}\r\n");
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: Ann\r\nCity: Boston\r\n", "Contact", "exp"));
    // The CSV file is named after the value of the form's name field, plus ".csv", in the target
    // folder.
    EXPECT_EQ(test_support::ReadFileBytes("exp/Ann.csv"), "\"Boston\",\r\n");
}

TEST_F(CatalogueRecordFormsTest, RecordsReadFromTheTextStore) {
    CFormDBase store;
    // Records built from a StoredRecordKey get their text from the store through this reader.
    ScopedRecordTextReader reader([&](std::string_view key) { return store.ReadRecord(key); });
    ASSERT_TRUE(store.TextStore().WriteRecordFile("Contact\\3", "Contact_Name: Ann Lee\r\n"));
    ASSERT_TRUE(store.TextStore().WriteRecordFile("Contact\\4", "NAME: ANN\r\n"));

    CHtmlAppField record(StoredRecordKey{"Contact\\3"}, "Contact_Name", "");
    std::string name;
    record.GetDisplayName(name);
    EXPECT_EQ(name, "Lee, Ann");
    // A key with no stored file gives a record with no text.
    EXPECT_FALSE(CHtmlAppField(StoredRecordKey{"Contact\\9"}, "Contact_Name", "").HasText());

    const CHtmlAppField text(std::string("Name: Ann\r\n"), "", "");
    // A record whose field name and value differ from the text only in case scores 100. A
    // different record, or a missing one, scores 0.
    EXPECT_EQ(text.MatchStoredRecord("Contact\\4"), 100);
    EXPECT_EQ(text.MatchStoredRecord("Contact\\3"), 0);
    EXPECT_EQ(text.MatchStoredRecord("Contact\\9"), 0);
}

}  // namespace
