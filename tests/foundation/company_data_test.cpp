// Company data in "company.txt", and the PayPal form type its save installs.
#include "foundation/company_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/paypal_form_config.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "tests/support/current_folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::CCompanyData;

// Fifteen field values in the order company.txt holds them. Index 13 is the HTTPS web site and is
// empty here, so loading fills it from the web site at index 7.
const std::string kAcmeFields[] = {"Acme",     "1 Main St",     "Springfield", "IL", "62701",
                                   "info@acme.example", "555-0100", "http://www.acme.example",
                                   "http://www.acme.example/l.gif", "003366", "FFFFFF", "Single Opt in",
                                   "1",        "",              ""};

// Builds the file content by ending every field, the last one included, with the separator. With
// https_filled set, index 13 holds the web site, which is what Save writes after a load has filled
// it.
std::string Joined(const std::string& separator, bool https_filled = false) {
    std::string line;
    for (std::size_t i = 0; i < std::size(kAcmeFields); ++i)
        line += (i == 13 && https_filled ? kAcmeFields[7] : kAcmeFields[i]) + separator;
    return line;
}

// The configuration delivered with the programs.
std::string Delivered(const std::string& name) {
    // Reads the named file from the package folder of the source tree, so the tests compare
    // against the configuration that ships.
    return test_support::ReadFileBytes(std::filesystem::path(LEDGERWELL_SOURCE_DIR) / "package" / name);
}

class CompanyDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook records the form type name that Save passes when it installs a new PayPal
        // configuration. TearDown clears the hook, so the lambda, which captures this fixture, is
        // not called after the fixture is gone.
        foundation::SetFormTableHook([this](std::string_view form) { hooked.emplace_back(form); });
    }
    void TearDown() override { foundation::SetFormTableHook({}); }
    std::string Company() const { return test_support::ReadFileBytes(folder / "company.txt"); }

    test_support::TempFolder folder;
    // Declared after folder so the folder exists before it becomes current. Members are destroyed
    // in reverse order, so the old current folder comes back before the temporary folder is
    // removed.
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped_sink{sink};
    platform::FakeClock clock;
    platform::ScopedClock scoped_clock{clock};
    std::vector<std::string> hooked;
};

TEST_F(CompanyDataTest, LoadsFieldsAndSavesTheSameLine) {
    // Both a tab and CRLF are accepted as field separators on load.
    for (const std::string separator : {"\t", "\r\n"}) {
        test_support::WriteFileBytes(folder / "company.txt", Joined(separator));
        // The constructor loads company.txt from the current folder; no separate load call is
        // needed.
        CCompanyData company;
        const auto& info = company.info;
        EXPECT_EQ(info.company_name, "Acme");
        EXPECT_EQ(info.street, "1 Main St");
        EXPECT_EQ(info.city, "Springfield");
        EXPECT_EQ(info.state, "IL");
        EXPECT_EQ(info.zip_code, "62701");
        EXPECT_EQ(info.email, "info@acme.example");
        EXPECT_EQ(info.phone, "555-0100");
        EXPECT_EQ(info.web_site, "http://www.acme.example");
        EXPECT_EQ(info.logo_url, "http://www.acme.example/l.gif");
        EXPECT_EQ(info.title_color, "003366");
        EXPECT_EQ(info.background_color, "FFFFFF");
        EXPECT_EQ(info.opt_in_policy, "Single Opt in");
        EXPECT_EQ(info.paypal_support, "1");
        EXPECT_EQ(info.https_web_site, "http://www.acme.example");  // empty in the file: the web site
        EXPECT_EQ(info.do_not_print_paypal, "");
        EXPECT_EQ(info.contact_name, "");
    }
    // Loads the CRLF version written last. Save writes tab separators, so the saved line differs
    // from the one read in its separators and in the filled HTTPS field.
    CCompanyData company;
    EXPECT_TRUE(company.Save());
    EXPECT_EQ(Company(), Joined("\t", true));
}

TEST_F(CompanyDataTest, MissingFileLeavesEveryMemberEmpty) {
    CCompanyData company;
    const auto& info = company.info;
    for (const std::string* member :
         {&info.company_name, &info.street, &info.city, &info.state, &info.zip_code, &info.contact_name, &info.email,
          &info.phone, &info.https_web_site, &info.web_site, &info.logo_url, &info.title_color,
          &info.background_color, &info.opt_in_policy, &info.paypal_support, &info.do_not_print_paypal}) {
        EXPECT_EQ(*member, "");
    }
    // Constructing from a missing file does not create it.
    EXPECT_FALSE(std::filesystem::exists(folder / "company.txt"));
}

// A tab, carriage return or line feed inside a value would split the saved line into extra fields.
// Save replaces each with a blank, which the count of fifteen fields checks.
TEST_F(CompanyDataTest, SeparatorsInsideValuesBecomeBlanks) {
    test_support::WriteFileBytes(folder / "company.txt", Joined("\t"));
    CCompanyData company;
    company.info.street = "1 Main\tSt\r\n";
    company.info.paypal_support.clear();
    EXPECT_TRUE(company.Save());
    const std::string line = Company();
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits on tabs. Text after the last tab would be dropped, but every saved field ends with a
    // tab.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[1], "1 Main St  ");
    // Every other field stays in its place: the saved line is the loaded one with field 14 filled.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i == 1) continue;
        // Index 12 is the PayPal flag cleared above, and index 13 is the HTTPS field filled from
        // the web site.
        const std::string expected = i == 13 ? kAcmeFields[7] : i == 12 ? std::string() : kAcmeFields[i];
        EXPECT_EQ(fields[i], expected) << "field " << i + 1;
    }
    EXPECT_EQ(company.info.street, "1 Main St  ");  // reloaded after the save
}

TEST_F(CompanyDataTest, SaveReportsALockedFileAndSkipsPayPal) {
    test_support::WriteFileBytes(folder / "company.txt", Joined("\t"));
    std::filesystem::create_directories(folder / "paypal");
    test_support::WriteFileBytes(folder / "paypal" / "PAYPAL_TRANSACTION.txt", Delivered("paypal/PAYPAL_TRANSACTION.txt"));
    CCompanyData company;
    company.info.company_name = "Other";
    // A lock held by another process makes Save fail. The unchanged file, the missing installed
    // copy, and the empty hook and sink show that the PayPal step after the write did not run.
    test_support::LockHolder holder(test_support::PythonLockfHolder((folder / "company.txt").string(), true));
    EXPECT_FALSE(company.Save());
    holder.Release();
    EXPECT_EQ(Company(), Joined("\t"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Config" / "PAYPAL_TRANSACTION.txt"));
    EXPECT_TRUE(hooked.empty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CompanyDataTest, SaveInstallsThePayPalFormType) {
    const std::string delivered = Delivered("paypal/PAYPAL_TRANSACTION.txt");
    ASSERT_FALSE(delivered.empty());
    std::filesystem::create_directories(folder / "paypal");
    test_support::WriteFileBytes(folder / "paypal" / "PAYPAL_TRANSACTION.txt", delivered);
    // When the PayPal flag is set, Save copies paypal/PAYPAL_TRANSACTION.txt from the current
    // folder to this path.
    const auto installed = folder / "Config" / "PAYPAL_TRANSACTION.txt";

    CCompanyData company;
    company.info.company_name = "Acme";
    company.info.paypal_support = "1";

    // Not installed yet: copied, the table hook called, the restart message shown.
    EXPECT_TRUE(company.Save());
    EXPECT_EQ(test_support::ReadFileBytes(installed), delivered);
    EXPECT_EQ(hooked, std::vector<std::string>{"PAYPAL_TRANSACTION"});
    EXPECT_EQ(sink.messages, std::vector<std::string>{"Exit the program and restart and PayPal support will be available."});

    // Installed with other content: replaced, no hook, no message.
    test_support::WriteFileBytes(installed, "changed by hand\r\n");
    EXPECT_TRUE(company.Save());
    EXPECT_EQ(test_support::ReadFileBytes(installed), delivered);
    EXPECT_EQ(hooked.size(), 1u);
    EXPECT_EQ(sink.messages.size(), 1u);

    // PayPal flag empty: nothing copied.
    std::filesystem::remove(installed);
    company.info.paypal_support.clear();
    EXPECT_TRUE(company.Save());
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_EQ(hooked.size(), 1u);
    EXPECT_EQ(sink.messages.size(), 1u);
}

// With no paypal folder there is nothing to copy. Save still succeeds, the install step reports
// false, and no restart message appears.
TEST_F(CompanyDataTest, NoDeliveredConfigurationMeansNoRestartMessage) {
    CCompanyData company;
    company.info.paypal_support = "1";
    EXPECT_TRUE(company.Save());
    EXPECT_FALSE(foundation::InstallPayPalFormConfig());
    EXPECT_FALSE(std::filesystem::exists(folder / "Config" / "PAYPAL_TRANSACTION.txt"));
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
