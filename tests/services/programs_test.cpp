// The three programs: --help, and a program folder that does not exist.
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "tests/services/program_paths.h"

namespace {

using program_paths::kPrograms;
using program_paths::ProgramCase;

// Each program must exit with 0 on --help and print a usage line with its own name and the
// --folder option.
TEST(Programs, HelpDescribesEachProgram) {
    for (const auto& program : kPrograms) {
        std::string output;
        auto result = platform::RunProcessCapture({program.path, "--help"}, output);
        ASSERT_TRUE(result.Started()) << program.name;
        EXPECT_EQ(result.exit_status, 0) << program.name;
        EXPECT_NE(output.find("Usage: " + std::string(program.name)), std::string::npos) << output;
        EXPECT_NE(output.find("--folder"), std::string::npos) << output;
    }
}

TEST(Programs, MissingProgramFolderEndsWithAMessage) {
    for (const auto& program : kPrograms) {
        // crierbox still gets its campaign name, so the folder that does not exist is the only
        // thing wrong.
        std::vector<std::string> argv = {program.path, "--folder", "/nonexistent/ledgerwell"};
        if (std::string(program.name) == "crierbox") argv.push_back("Spring");
        std::string output;
        auto result = platform::RunProcessCapture(argv, output, true);
        ASSERT_TRUE(result.Started()) << program.name;
        EXPECT_NE(result.exit_status, 0) << program.name;
        // The message must name the folder and carry the system's text for a missing path.
        EXPECT_NE(output.find("/nonexistent/ledgerwell"), std::string::npos) << program.name << ": " << output;
        EXPECT_NE(output.find("No such file or directory"), std::string::npos) << output;
    }
}

TEST(Programs, UnknownOptionIsRefused) {
    for (const auto& program : kPrograms) {
        std::string output;
        auto result = platform::RunProcessCapture({program.path, "--bogus"}, output, true);
        // An unknown option ends with status 2, and the output names the option.
        EXPECT_EQ(result.exit_status, 2) << program.name;
        EXPECT_NE(output.find("--bogus"), std::string::npos) << output;
    }
}

TEST(Programs, CrierboxTellsACampaignFromATestMail) {
    struct Case {
        const char* command_line;
        const char* expected;
    } cases[] = {
        {"Spring Sale", "campaign: Spring Sale"},
        {"Spring Sale\tAnn Lee\tann@example.com\t", "test mail: Spring Sale<TAB>Ann Lee<TAB>ann@example.com<TAB>"},
    };
    for (const auto& c : cases) {
        std::string output;
        // The whole command line is one argument with no --folder; a line with tabs is taken as a
        // test mail, and its tabs are printed as <TAB>.
        auto result = platform::RunProcessCapture({crierbox_PATH, c.command_line}, output);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
}

}  // namespace
