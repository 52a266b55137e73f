// Configuration files, the catalogue loader and "formgrps.txt" in a real program folder, with a foreign lock
// holder where another program keeps a file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/form_groups.h"
#include "foundation/form_template_list.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pause_clock.h"
#include "tests/support/temp_folder.h"

using namespace foundation;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

namespace {

using Strings = std::vector<std::string>;

// Builds the text of a minimal configuration of seven CRLF-ended lines, where the fourth line is
// the form name and the fifth is the name field.
std::string Config(const std::string& form_name, const std::string& name_field = "Name") {
    return "CHtmlAppTC\r\n-1\r\n-1\r\n" + form_name + "\r\n" + name_field + "\r\nIDR_HTMLTYPE\r\n0\r\n";
}

// Keeps only the permission and mode bits, so the result compares directly with 0600.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Each test runs in a temporary program folder with empty Config, data and srchtm folders. A pause
// clock counts the waits between attempts, and a recording sink collects the messages meant for
// the user.
class ProgramFolder : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"Config", "data", "srchtm"}) std::filesystem::create_directory(folder);
    }
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder current_{folder_.path()};
    test_support::PauseClock clock_;
    platform::ScopedClock scoped_clock_{clock_};
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scoped_sink_{sink_};
};

TEST_F(ProgramFolder, SaveConfigWritesTheFormsFileAndSealsItsPassword) {
    CHtmlFormTemplate form;
    // LoadConfig parses text rather than a file, so the form holds the name field Contact_Name
    // before it is saved under another name.
    form.LoadConfig(Config("Old", "Contact_Name"));
    form.tree_id1 = 7;
    // Saving under a new name renames the form, points its page at srchtm\<name>.htm and resets
    // tree_id1 to -1. The file written is exactly the output of BuildConfigText.
    EXPECT_TRUE(form.SaveConfig("Contact"));
    EXPECT_EQ(form.form_name, "Contact");
    EXPECT_EQ(form.page_path, "srchtm\\Contact.htm");
    EXPECT_EQ(form.tree_id1, -1);
    const std::string saved = ReadFileBytes("Config/Contact.txt");
    EXPECT_EQ(saved, form.BuildConfigText());
    EXPECT_TRUE(saved.starts_with("CHtmlAppTC\r\n-1\r\n-1\r\nContact\r\nContact_Name\r\n"));

    // Once a password is set, the file becomes readable by its owner only and the password no
    // longer appears in it as plain text, yet the loader gives it back.
    form.ftp_password = "s3cret";
    EXPECT_TRUE(form.SaveConfig("Contact"));
    EXPECT_EQ(ModeOf("Config/Contact.txt"), 0600u);
    EXPECT_EQ(ReadFileBytes("Config/Contact.txt").find("s3cret"), std::string::npos);
    CLoadHtmlFormTemplate loader;
    const auto reloaded = loader.GetNextTemplate();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->ftp_password, "s3cret");
    EXPECT_EQ(reloaded->name_field, "Contact_Name");
}

// A full configuration from the fixtures must load and save back byte for byte. This checks that
// every field read is written back in the same place and form.
TEST_F(ProgramFolder, AFullConfigurationSavesBackIdentically) {
    const std::string full =
        ReadFileBytes(std::filesystem::path(LEDGERWELL_SOURCE_DIR) / "tests/foundation/fixtures/full_form_config.txt");
    WriteFileBytes("Config/Contact.txt", full);
    CLoadHtmlFormTemplate loader;
    auto form = loader.GetNextTemplate();
    ASSERT_NE(form, nullptr);
    std::filesystem::remove("Config/Contact.txt");
    EXPECT_TRUE(form->SaveConfig(form->form_name));
    EXPECT_EQ(ReadFileBytes("Config/Contact.txt"), full);
}

// Empty names, path separators, a leading point and a tab are refused before anything is written,
// and the form keeps its old name.
TEST_F(ProgramFolder, SaveConfigRefusesNamesThatWouldLeaveTheFolder) {
    CHtmlFormTemplate form;
    form.LoadConfig(Config("Kept"));
    for (const char* name : {"", "../x", "a/b", ".hid", "a\tb"}) {
        EXPECT_FALSE(form.SaveConfig(name)) << name;
        EXPECT_EQ(form.form_name, "Kept");
    }
    EXPECT_TRUE(std::filesystem::is_empty("Config"));
    EXPECT_FALSE(std::filesystem::exists("x.txt"));
}

// Against a file held by another process, the save gives up and the file keeps its old content.
TEST_F(ProgramFolder, SaveConfigKeepsTheOldFileWhileAnotherProgramHoldsIt) {
    WriteFileBytes("Config/X.txt", Config("X"));
    test_support::LockHolder holder(test_support::PythonLockfHolder("Config/X.txt", true));
    CHtmlFormTemplate form;
    form.name_field = "Other";
    EXPECT_FALSE(form.SaveConfig("X"));
    EXPECT_EQ(clock_.Pauses(), 9);  // all ten attempts
    EXPECT_EQ(ReadFileBytes("Config/X.txt"), Config("X"));
}

TEST_F(ProgramFolder, LoaderReadsTheConfigurationsInNameOrder) {
    WriteFileBytes("Config/Contact.txt", Config("Contact", "Contact_Name"));
    WriteFileBytes("Config/BusVisa.txt", Config("BusVisa", "Company_Name"));
    WriteFileBytes("Config/readme.md", "not a configuration");
    std::filesystem::create_directory("Config/folder.txt");
    CLoadHtmlFormTemplate loader;
    Strings forms;
    while (auto form = loader.GetNextTemplate()) forms.push_back(form->form_name);
    EXPECT_EQ(forms, (Strings{"BusVisa", "Contact"}));

    Strings names;
    std::string name;
    // When the names run out, GetNextFormName leaves the name empty.
    for (bool more = loader.GetFirstFormName(name); more; more = loader.GetNextFormName(name)) names.push_back(name);
    EXPECT_EQ(names, (Strings{"BusVisa", "Contact"}));
    EXPECT_EQ(name, "");

    CHtmlFormTemplateList list;
    // LoadFormCatalogue returns how many forms it added and makes a data folder for each. Nothing
    // is shown to the user when every file loads.
    EXPECT_EQ(LoadFormCatalogue(list), 2);
    EXPECT_TRUE(std::filesystem::is_directory("data/BusVisa"));
    EXPECT_TRUE(std::filesystem::is_directory("data/Contact"));
    EXPECT_TRUE(sink_.messages.empty());
}

// Without configuration files, the form names come from the .htm pages in srchtm. Each name is cut
// at its first point, names starting with a point are left out, and the order ignores case. No
// templates come back in this case.
TEST_F(ProgramFolder, WithoutConfigurationsTheNamesComeFromThePages) {
    for (const char* page : {"a.htm", "B.htm", "c.Form.htm", ".hidden.htm"})
        WriteFileBytes(folder_ / "srchtm" / page, "");
    CLoadHtmlFormTemplate loader;
    Strings names;
    std::string name;
    for (bool more = loader.GetFirstFormName(name); more; more = loader.GetNextFormName(name)) names.push_back(name);
    EXPECT_EQ(names, (Strings{"a", "B", "c"}));
    EXPECT_EQ(loader.GetNextTemplate(), nullptr);

    std::filesystem::remove_all("srchtm");
    // With srchtm gone, there are no names at all.
    EXPECT_FALSE(loader.GetFirstFormName(name));
}

// Two files are skipped, each with a message: one whose form name would leave the folder, and one
// held by another process. The others still load, and no folder is made for the bad name.
TEST_F(ProgramFolder, LoaderSkipsWhatItCannotUseAndSaysSo) {
    WriteFileBytes("Config/A.txt", Config("A"));
    WriteFileBytes("Config/Bad.txt", Config("../x"));
    WriteFileBytes("Config/X.txt", Config("X"));
    WriteFileBytes("Config/Z.txt", Config("Z"));
    test_support::LockHolder holder(test_support::PythonLockfHolder("Config/X.txt", true));
    CHtmlFormTemplateList list;
    EXPECT_EQ(LoadFormCatalogue(list), 2);
    EXPECT_NE(list.FindByName("A"), nullptr);
    EXPECT_NE(list.FindByName("Z"), nullptr);
    EXPECT_EQ(list.FindByName("X"), nullptr);
    EXPECT_EQ(sink_.messages, (Strings{"The configuration file Config/Bad.txt holds no valid form name.",
                                       "Could not open Config/X.txt"}));
    EXPECT_FALSE(std::filesystem::exists("x"));
    EXPECT_FALSE(std::filesystem::exists("data/../x"));
}

// A missing formgrps.txt loads as success with no groups. Each group is a tab-ended line of its
// name and members, and an empty member between two tabs survives the round trip.
TEST_F(ProgramFolder, FormGroupsFileRoundTripsAndSurvivesAHolder) {
    CFormGroupList missing;
    EXPECT_TRUE(missing.Load());
    EXPECT_TRUE(missing.Groups().empty());

    const std::string text = "Loans\tEmplApp1\tContact\t\r\nEmpty\t\r\nG\t\tX\t\r\n";
    WriteFileBytes("formgrps.txt", text);
    CFormGroupList groups;
    EXPECT_TRUE(groups.Load());
    EXPECT_EQ(groups.Groups().size(), 3u);
    // Emptying the file before Save shows that Save writes the groups held in memory.
    WriteFileBytes("formgrps.txt", "");
    EXPECT_TRUE(groups.Save());
    EXPECT_EQ(ReadFileBytes("formgrps.txt"), text);

    groups.ClearGroup("Loans");
    // While the file is held, Save fails and leaves it unchanged, and a fresh Load fails with its
    // list left empty.
    test_support::LockHolder holder(test_support::PythonLockfHolder("formgrps.txt", true));
    EXPECT_FALSE(groups.Save());
    EXPECT_EQ(ReadFileBytes("formgrps.txt"), text);
    CFormGroupList busy;
    EXPECT_FALSE(busy.Load());
    EXPECT_TRUE(busy.Groups().empty());
}

}  // namespace
