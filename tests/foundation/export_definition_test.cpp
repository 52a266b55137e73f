// Export definition files as the dialog writes them and as people write them by hand, whole and cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/export_definition.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace foundation;
using test_support::WriteFileBytes;

namespace {

// Each test starts in a temporary folder holding an empty export/Contact folder. Definitions for
// the Contact form are looked up there as export/Contact/<name>.txt.
class ExportDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories("export/Contact"); }
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
};

// Each case writes export/Contact/1.txt and reads it back with GetExportDefinition. The codes map
// COMMAWO to 1, TABWO to 2, COMMAW to 3 and TABW to 4. An unknown or empty format leaves the
// caller's 99 in place.
TEST_F(ExportDefinitionTest, FormatCodesFieldsAndColumns) {
    struct Case {
        std::string file;
        int code;  // the caller sets 99
        std::vector<std::string> fields, columns;
    };
    const std::vector<Case> cases = {
        {"FORMAT=TABWO\r\n{\r\n(\r\nFIELDNAME=Name\r\n)\r\n(\r\nFIELDNAME=City\r\n)\r\n}\r\n", 2, {"Name", "City"},
         {"", ""}},
        {"FORMAT=COMMAW\r\n{\r\n(\r\nFIELDNAME=Contact_Name\r\nCOLUMNNAME=Name\r\n)\r\n}\r\n", 3, {"Contact_Name"},
         {"Name"}},
        {"FORMAT=COMMAWO\r\n{\r\n}\r\n", 1, {}, {}},
        {"FORMAT=TABW\r\n{\r\n}\r\n", 4, {}, {}},
        {"FORMAT=commaw\r\n{\r\n}\r\n", 99, {}, {}},  // compared exactly: no format
        {"FORMAT=\r\n{\r\n}\r\n", 99, {}, {}},
        // Several formats: COMMAW first. Lower-case keys, blanks and colons; each block starts empty.
        {"format = TABWO\r\nX : COMMAW\r\n{\r\n(\r\nfieldname = A\r\n)\r\n(\r\ncolumnname : City Name  \r\n)\r\n}\r\n", 3,
         {"A", ""}, {"", "City Name"}},
        {"FORMAT=TABW\r\n{\r\n(\r\nFIELDNAME=A", 4, {"A"}, {""}},  // cut short
        {"FORMAT=TABW\r\n{\r\n(\r\nFIELDNAME", 4, {""}, {""}},
        {"FORMAT=TABW\r\n{\r\n(", 4, {""}, {""}},
        {"FORMAT=TABW\r\n{", 4, {}, {}},
        {"FORMAT=TABW", 4, {}, {}},
        {"", 99, {}, {}},
        {"FORMAT=TABW\r\n{\r\n(FIELDNAME=A\r\nOTHER=1\r\n)\r\n(\r\nFIELDNAME=B\r\n)\r\n}", 4, {"A", "B"},
         {"", ""}},  // a key may follow the "(" on its line
    };
    for (const auto& c : cases) {
        WriteFileBytes("export/Contact/1.txt", c.file);
        // Both lists start as "stale", so each case shows that they are replaced rather than
        // appended to.
        std::vector<std::string> fields = {"stale"}, columns = {"stale"};
        int code = 99;
        // The read succeeds in every case, even for an empty or cut-off file, as long as the file
        // exists.
        ASSERT_TRUE(GetExportDefinition(fields, "Contact", columns, code)) << c.file;
        EXPECT_EQ(code, c.code) << c.file;
        EXPECT_EQ(fields, c.fields) << c.file;
        EXPECT_EQ(columns, c.columns) << c.file;
    }
}

// Without the definition file the read fails. Form names that are empty or climb out of the export
// folder, by slash or by backslash, give no path, so the files placed one and two levels up are
// never read.
TEST_F(ExportDefinitionTest, MissingFileAndNamesThatLeaveTheFolder) {
    std::vector<std::string> fields, columns;
    int code = 0;
    EXPECT_FALSE(GetExportDefinition(fields, "Contact", columns, code));
    EXPECT_FALSE(GetExportDefinition(fields, "Nothing", columns, code));

    WriteFileBytes("export/1.txt", "FORMAT=TABW\r\n");
    WriteFileBytes("1.txt", "FORMAT=TABW\r\n");
    for (const char* form : {"", "..", "../export", "Contact/..", "a\\..\\.."}) {
        EXPECT_FALSE(GetExportDefinition(fields, form, columns, code)) << form;
        EXPECT_EQ(ExportDefinitionPath(form, "1"), "") << form;
    }
    EXPECT_EQ(ExportDefinitionPath("Contact", "1"), "export/Contact/1.txt");
}

TEST_F(ExportDefinitionTest, ReadGivesTheFlagsAndEntries) {
    WriteFileBytes("export/Contact/1.txt",
                   "FORMAT=TABWO\r\nF2=COMMAWO\r\n{\r\n(\r\nCOLUMNNAME=Town\r\nFIELDNAME=City\r\n)\r\n}\r\n");
    ExportFormatFlags flags;
    std::vector<CExportListEntry> entries;
    // Both format lines set a flag, whatever their key. Each entry pairs the column name with the
    // field name of one parenthesised block.
    ASSERT_TRUE(ReadExportDefinition("Contact", "1", flags, entries));
    EXPECT_EQ(flags, (ExportFormatFlags{false, true, false, true}));
    EXPECT_EQ(entries, (std::vector<CExportListEntry>{{"Town", "City"}}));
    EXPECT_FALSE(ReadExportDefinition("Contact", "2", flags, entries));
    // A failed read resets the flags to their defaults.
    EXPECT_EQ(flags, ExportFormatFlags{});
}

}  // namespace
