// The form configuration file: loading the lines older and newer programs wrote, and saving them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/form_template.h"
#include "foundation/sealed_password.h"
#include "foundation/text_helpers.h"
#include "tests/support/temp_folder.h"

using namespace foundation;

namespace {

// The delivered BusVisa sample: an older program wrote only the first 12 lines.
const std::string kTwelveLines =
    "CHtmlAppTC\r\n-1\r\n-1\r\nBusVisa\r\nCompany_Name\r\nIDR_HTMLTYPE\r\n1\r\nContact_Name\r\nPhone\r\nEmail\r\n"
    "ann\tbob\t\r\n1\r\n";

// Every line set, as a current program writes it (empty FTP password).
const std::string kFullConfig = test_support::ReadFileBytes(std::filesystem::path(LEDGERWELL_SOURCE_DIR) /
                                                            "tests/foundation/fixtures/full_form_config.txt");

// Splits text with ReadNextLine into its lines, so a test can count the lines a saved
// configuration has and pick one out by index.
std::vector<std::string> Lines(const std::string& text) {
    TextCursor cursor(text);
    std::vector<std::string> lines;
    std::string line;
    while (ReadNextLine(cursor, line)) lines.push_back(line);
    return lines;
}

// The short text is loaded once with CR LF line ends and once with LF-only ends, and both runs
// must give the same fields.
TEST(CHtmlFormTemplate, LoadsAShortOlderConfiguration) {
    for (const bool lf_only : {false, true}) {
        std::string text = kTwelveLines;
        if (lf_only) ReplaceAllOccurrences(text, "\r\n", "\n");
        CHtmlFormTemplate form;
        form.LoadConfig(text);
        SCOPED_TRACE(lf_only ? "LF line ends" : "CR LF line ends");
        EXPECT_TRUE(form.has_tree_class);
        EXPECT_EQ(form.form_name, "BusVisa");
        EXPECT_EQ(form.name_field, "Company_Name");
        // The IDR_HTMLTYPE name on the sixth line loads as this number; the next test shows
        // another name loading as 0.
        EXPECT_EQ(form.document_template_id, 14040);
        EXPECT_TRUE(form.company_name_flag);
        EXPECT_EQ(form.contact_field, "Contact_Name");
        EXPECT_EQ(form.phone_field, "Phone");
        EXPECT_EQ(form.email_field, "Email");
        EXPECT_EQ(form.notification_users, "ann\tbob\t");
        EXPECT_TRUE(form.new_file_list);
        EXPECT_EQ(form.page_path, "srchtm\\BusVisa.htm");
        // Lines 13 to 31 are missing: empty texts, cleared flags.
        EXPECT_TRUE(form.branches.empty());
        EXPECT_TRUE(form.departments.empty());
        // Each text member whose line is missing must come out empty, not keep an earlier value or
        // take a default.
        for (const std::string* text_member :
             {&form.branch_field, &form.department_field, &form.export_folder, &form.ftp_server, &form.site_root,
              &form.ftp_user, &form.ftp_password, &form.opt_in_policy, &form.opt_in_check_field, &form.https_site,
              &form.full_site_path, &form.second_name_field}) {
            EXPECT_EQ(*text_member, "");
        }
        // Every flag whose line is missing loads cleared.
        EXPECT_FALSE(form.show_only_form || form.round_robin || form.owner_only_view || form.forward_encrypted ||
                     form.do_not_publish);
    }
}

// Loading the fixture and saving it again must give the same bytes, so no line may be reordered,
// trimmed or given other line ends.
TEST(CHtmlFormTemplate, FullConfigurationRoundTripsByteForByte) {
    CHtmlFormTemplate form;
    form.LoadConfig(kFullConfig);
    // The branch and department lines are TAB-separated lists that load into ordered tables.
    EXPECT_EQ(form.branches, (std::vector<std::string>{"North", "South", "East"}));
    EXPECT_EQ(form.departments, (std::vector<std::string>{"Loans", "Deposits"}));
    EXPECT_EQ(form.export_folder, "exports");
    EXPECT_EQ(form.ftp_user, "webuser");
    EXPECT_EQ(form.opt_in_policy, "Double Opt In");
    EXPECT_EQ(form.https_site, "https://forms.example");
    EXPECT_EQ(form.full_site_path, "/var/www/forms");
    EXPECT_EQ(form.second_name_field, "payer_business_name");
    EXPECT_TRUE(form.show_only_form && form.round_robin && form.owner_only_view && form.forward_encrypted &&
                form.do_not_publish);
    EXPECT_EQ(form.BuildConfigText(), kFullConfig);
    // A full save always has 31 lines, counted here with the Lines helper.
    EXPECT_EQ(Lines(form.BuildConfigText()).size(), 31u);
}

// The class name on the first line and the document type name on the sixth are replaced by unknown
// names. The flag and the id load cleared, but saving writes the known names again.
TEST(CHtmlFormTemplate, OtherTreeClassAndDocumentTypeAreDroppedAndWrittenBack) {
    std::string text = kTwelveLines;
    ReplaceFirstOccurrence(text, "Other", "CHtmlAppTC");
    ReplaceFirstOccurrence(text, "IDR_OTHER", "IDR_HTMLTYPE");
    CHtmlFormTemplate form;
    form.LoadConfig(text);
    EXPECT_FALSE(form.has_tree_class);
    EXPECT_EQ(form.document_template_id, 0);
    const std::vector<std::string> lines = Lines(form.BuildConfigText());
    EXPECT_EQ(lines[0], "CHtmlAppTC");
    EXPECT_EQ(lines[5], "IDR_HTMLTYPE");
}

// 201 names go in, the sixth one 35 letters long. Only the first 199 are kept and the long name is
// cut to 29 letters, so the last kept name is "B198".
TEST(CHtmlFormTemplate, BranchAndDepartmentTablesKeepTheirLimits) {
    std::string branches;
    for (int i = 0; i < 201; ++i) branches += (i == 5 ? std::string(35, 'L') : "B" + std::to_string(i)) + "\t";
    CHtmlFormTemplate form;
    form.ParseBranchDepartmentLists(branches, "One\t\tTwo\tThree");
    ASSERT_EQ(form.branches.size(), 199u);
    EXPECT_EQ(form.branches[5], std::string(29, 'L'));
    EXPECT_EQ(form.branches[198], "B198");
    // An empty name is no branch; a last name without its TAB is still one.
    EXPECT_EQ(form.departments, (std::vector<std::string>{"One", "Two", "Three"}));

    // Each built name is followed by a TAB, and parsing the built lists again gives back the same
    // tables.
    std::string branch_list, department_list;
    form.BuildBranchDepartmentLists(branch_list, department_list);
    EXPECT_EQ(department_list, "One\tTwo\tThree\t");
    CHtmlFormTemplate reloaded;
    reloaded.ParseBranchDepartmentLists(branch_list, department_list);
    EXPECT_EQ(reloaded.branches, form.branches);

    // The written lists hold the same limits whatever a caller put into the tables.
    form.branches.push_back(std::string(40, 'x'));
    // The table now holds 200 names, the last one 40 letters long. The built branch list still
    // holds only the 199 names the reload has, so the 200th is not written.
    form.BuildBranchDepartmentLists(branch_list, department_list);
    std::size_t position = 0;
    std::string name;
    std::vector<std::string> written;
    while (GetNextTabField(name, branch_list, position)) written.push_back(name);
    EXPECT_EQ(written, reloaded.branches);
}

// A CR or LF inside a text would start a new line and shift every later line, so each one is
// written as a blank. "exp\r\nort" comes back as "exp  ort", the saved text keeps 31 lines, and
// do_not_publish still loads set.
TEST(CHtmlFormTemplate, LineBreaksInsideATextBecomeBlanks) {
    CHtmlFormTemplate form;
    form.LoadConfig(kFullConfig);
    form.export_folder = "exp\r\nort";
    form.second_name_field = "a\nb";
    const std::string text = form.BuildConfigText();
    EXPECT_EQ(Lines(text).size(), 31u);
    CHtmlFormTemplate reloaded;
    reloaded.LoadConfig(text);
    EXPECT_EQ(reloaded.export_folder, "exp  ort");
    EXPECT_EQ(reloaded.second_name_field, "a b");
    EXPECT_TRUE(reloaded.do_not_publish);
}

// The fixture's empty password line is given a clear password, which loads as it stands. Saving
// seals it, so the clear text appears nowhere in the saved text, and a reload unseals it again.
TEST(CHtmlFormTemplate, FtpPasswordIsWrittenSealedAndOldClearValuesStillLoad) {
    std::string text = kFullConfig;
    ReplaceFirstOccurrence(text, "webuser\r\ns3cret\r\n", "webuser\r\n\r\n");
    CHtmlFormTemplate form;
    form.LoadConfig(text);
    EXPECT_EQ(form.ftp_password, "s3cret");

    const std::string saved = form.BuildConfigText();
    // The password is the 22nd saved line, at index 21.
    const std::string line22 = Lines(saved)[21];
    EXPECT_TRUE(line22.starts_with("{BF}")) << line22;
    EXPECT_EQ(saved.find("s3cret"), std::string::npos);
    CHtmlFormTemplate reloaded;
    reloaded.LoadConfig(saved);
    EXPECT_EQ(reloaded.ftp_password, "s3cret");

    // Texts that only look sealed are old clear passwords, kept as they stand.
    const std::string sealed = SealPassword("pw");
    for (const std::string& clear : {std::string("{BF}not base64!"), std::string("{BF}"), std::string("{BF}QUJD"),
                                     sealed + "QUJD", "{BF}" + sealed.substr(4, 8)}) {
        EXPECT_EQ(UnsealPassword(clear), clear);
    }
    EXPECT_EQ(UnsealPassword(sealed), "pw");
    // A password line that only looks sealed loads unchanged instead of being dropped.
    std::string damaged = kFullConfig;
    ReplaceFirstOccurrence(damaged, "webuser\r\n{BF}not base64!\r\n", "webuser\r\n\r\n");
    CHtmlFormTemplate old_form;
    old_form.LoadConfig(damaged);
    EXPECT_EQ(old_form.ftp_password, "{BF}not base64!");
    // An empty password seals to an empty text, so an empty password line stays empty.
    EXPECT_EQ(SealPassword(""), "");
    // A password as long as whole cipher blocks still ends in its NUL block.
    EXPECT_EQ(UnsealPassword(SealPassword("12345678")), "12345678");
}

}  // namespace
