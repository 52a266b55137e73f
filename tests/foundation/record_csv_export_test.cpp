// A received record written to its form's export folder, in each format, with values that could break the
// columns or the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/export_definition.h"
#include "foundation/record_csv_export.h"
#include "tests/support/current_folder.h"
#include "tests/support/fake_record_forms.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/temp_folder.h"

using namespace foundation;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

namespace {

// Builds an export definition: a FORMAT line, then between braces one parenthesised block per
// column, each mapping a record field to a column heading; here Contact_Name goes to Name and City
// to City, in that order.
std::string Definition(const std::string& format) {
    return "FORMAT=" + format +
           "\r\n{\r\n(\r\nFIELDNAME=Contact_Name\r\nCOLUMNNAME=Name\r\n)\r\n(\r\nFIELDNAME=City\r\nCOLUMNNAME=City\r\n)"
           "\r\n}\r\n";
}

class RecordCsvExportTest : public ::testing::Test {
protected:
    // The definition lives at export/<form>/1.txt and the output goes to exp, both relative to the
    // temporary folder that in_folder_ makes current.
    void SetUp() override {
        std::filesystem::create_directories("export/Contact");
        std::filesystem::create_directories("exp");
    }
    // Every file under the program folder but the definition.
    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> files;
        // Lists paths relative to the folder and skips folders, so the empty folders from SetUp
        // never count as written files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
            if (!entry.is_regular_file()) continue;
            const std::string path = std::filesystem::relative(entry.path(), folder_.path()).string();
            if (path != "export/Contact/1.txt") files.push_back(path);
        }
        return files;
    }
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
    // One form, Contact, whose name field Contact_Name gives the output file name: a record with
    // Contact_Name Ann is written to exp/Ann.csv.
    test_support::FakeRecordForms forms_{{{"Contact", "Contact_Name", false, ""}}};
    ScopedRecordFormLookup scoped_{forms_};
};

TEST_F(RecordCsvExportTest, FormatsAndValues) {
    struct Case {
        std::string format, record, bytes;
    };
    // COMMAW and TABW start with a heading row of column names, COMMAWO and TABWO do not; every
    // row ends with its separator and CRLF. The comma form quotes each value and doubles inner
    // quotes, the tab form turns a tab in a value into a space, a missing field gives an empty
    // value, and UTF-8 bytes pass unchanged.
    const std::vector<Case> cases = {
        {"COMMAW", "Contact_Name: Ann\r\nCity: Boston\r\n", "\"Name\",\"City\",\r\n\"Ann\",\"Boston\",\r\n"},
        {"COMMAWO", "Contact_Name: Ann\r\nCity: Boston\r\n", "\"Ann\",\"Boston\",\r\n"},
        {"TABWO", "Contact_Name: Ann\r\nCity: Boston\r\n", "Ann\tBoston\t\r\n"},
        {"TABW", "Contact_Name: Ann\r\nCity: Boston\r\n", "Name\tCity\t\r\nAnn\tBoston\t\r\n"},
        {"COMMAWO", "Contact_Name: Ann\r\nCity: Say \"hi\", ok\r\n", "\"Ann\",\"Say \"\"hi\"\", ok\",\r\n"},
        {"TABWO", "Contact_Name: Ann\r\nCity: a\tb\r\n", "Ann\ta b\t\r\n"},
        {"COMMAWO", "Contact_Name: Ann\r\n", "\"Ann\",\"\",\r\n"},
        {"COMMAWO", "Contact_Name: Ann\r\nCity: M\xC3\xBCnchen\r\n", "\"Ann\",\"M\xC3\xBCnchen\",\r\n"},
    };
    for (const auto& c : cases) {
        WriteFileBytes("export/Contact/1.txt", Definition(c.format));
        // Starting from a longer file proves the export replaces the whole file rather than
        // overwriting its first bytes.
        WriteFileBytes("exp/Ann.csv", std::string(200, 'x'));  // an older, longer file
        ASSERT_TRUE(ExportRecordAsCsvFile(c.record, "Contact", "exp")) << c.format << " " << c.record;
        EXPECT_EQ(ReadFileBytes("exp/Ann.csv"), c.bytes) << c.format << " " << c.record;
    }
}

TEST_F(RecordCsvExportTest, NoFolderNoDefinitionNoFormat) {
    const std::string record = "Contact_Name: Ann\r\nCity: Boston\r\n";
    // An empty export folder gives success with nothing written, even though no definition exists
    // yet.
    EXPECT_TRUE(ExportRecordAsCsvFile(record, "Contact", ""));  // nothing to do
    EXPECT_FALSE(ExportRecordAsCsvFile(record, "Contact", "exp"));
    // A definition whose FORMAT is empty also fails.
    WriteFileBytes("export/Contact/1.txt", "FORMAT=\r\n{\r\n(\r\nFIELDNAME=City\r\n)\r\n}\r\n");
    EXPECT_FALSE(ExportRecordAsCsvFile(record, "Contact", "exp"));
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
}

TEST_F(RecordCsvExportTest, NameValuesMadeSafeAsFileNames) {
    WriteFileBytes("export/Contact/1.txt", Definition("COMMAWO"));
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: ../../x\r\n", "Contact", "exp"));
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"exp/.._.._x.csv"});
    // exp/../../x.csv would lie beside the program folder.
    EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "x.csv"));
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: a\\b\r\n", "Contact", "exp"));
    EXPECT_TRUE(std::filesystem::exists("exp/a_b.csv"));
    std::filesystem::remove("exp/a_b.csv");
    std::filesystem::remove("exp/.._.._x.csv");

    // Without a name field the file name is empty, giving exp/.csv, and the Name column stays
    // empty.
    EXPECT_TRUE(ExportRecordAsCsvFile("City: Boston\r\n", "Contact", "exp"));
    EXPECT_EQ(ReadFileBytes("exp/.csv"), "\"\",\"Boston\",\r\n");
    std::filesystem::remove("exp/.csv");

    // A 300-character name makes the export fail without leaving any file.
    EXPECT_FALSE(ExportRecordAsCsvFile("Contact_Name: " + std::string(300, 'a') + "\r\n", "Contact", "exp"));
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{});
}

TEST_F(RecordCsvExportTest, BackslashFolderAndUnknownForm) {
    std::filesystem::create_directories("out/csv");
    WriteFileBytes("export/Contact/1.txt", Definition("TABWO"));
    // A backslash in the folder argument works as a separator, so out\csv reaches out/csv.
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: Ann\r\nCity: Boston\r\n", "Contact", "out\\csv"));
    EXPECT_EQ(ReadFileBytes("out/csv/Ann.csv"), "Ann\tBoston\t\r\n");
    // A form that the catalogue does not know has no name field; its definition still applies.
    std::filesystem::create_directories("export/Other");
    WriteFileBytes("export/Other/1.txt", Definition("TABWO"));
    // The line ": x" has an empty field name and fills no column; Contact_Name still fills Name,
    // and with no name field the file is exp/.csv.
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: Ann\r\n: x\r\n", "Other", "exp"));
    EXPECT_EQ(ReadFileBytes("exp/.csv"), "Ann\t\t\r\n");
}

TEST_F(RecordCsvExportTest, AReaderThatKeepsItsLockLeavesTheOldFile) {
    WriteFileBytes("export/Contact/1.txt", Definition("TABWO"));
    WriteFileBytes("exp/Ann.csv", "old content");
    test_support::PauseClock clock;  // the write's retries pass at once
    platform::ScopedClock scoped_clock(clock);
    test_support::LockHolder holder(test_support::PythonLockfHolder("exp/Ann.csv", false));
    // While another process holds its lock on Ann.csv the export fails and the old content stays
    // whole; after the release the same call succeeds.
    EXPECT_FALSE(ExportRecordAsCsvFile("Contact_Name: Ann\r\nCity: Boston\r\n", "Contact", "exp"));
    EXPECT_EQ(ReadFileBytes("exp/Ann.csv"), "old content");
    holder.Release();
    EXPECT_TRUE(ExportRecordAsCsvFile("Contact_Name: Ann\r\nCity: Boston\r\n", "Contact", "exp"));
    EXPECT_EQ(ReadFileBytes("exp/Ann.csv"), "Ann\tBoston\t\r\n");
}

TEST(RecordCsvText, UnknownFormatGivesNothing) {
    // The format codes 0 and 5 give an empty text.
    EXPECT_EQ(BuildRecordCsvText({"A"}, {"1"}, 0), "");
    EXPECT_EQ(BuildRecordCsvText({"A"}, {"1"}, 5), "");
    // With kExportCommaWith and no values the output is the quoted heading row, inner quotes
    // doubled and the tab kept, followed by an empty data row that is only CRLF.
    EXPECT_EQ(BuildRecordCsvText({"Say \"x\"", "a\tb"}, {}, kExportCommaWith), "\"Say \"\"x\"\"\",\"a\tb\",\r\n\r\n");
}

}  // namespace
