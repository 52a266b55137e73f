// Each program reads the file key setting first, and will not start on a malformed or open key file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/services/program_paths.h"
#include "tests/support/temp_folder.h"

namespace {

using program_paths::kPrograms;
using program_paths::ProgramCase;

// Every program gets the same empty program folder; crierbox also gets a campaign name, and
// fetchley gets --once so it ends instead of running on.
std::vector<std::string> Arguments(const ProgramCase& program, const test_support::TempFolder& folder) {
    std::vector<std::string> argv = {program.path, "--folder", folder.str()};
    if (std::string(program.name) == "crierbox") argv.push_back("Spring");
    if (std::string(program.name) == "fetchley") argv.push_back("--once");
    return argv;
}

TEST(FileKeyStartup, BadKeyFileEndsStartUpNamingTheFile) {
    using std::filesystem::perms;
    // The first case has 15 digits with mode 0600; the second has a full 16 digits but is readable
    // by group and others, and both must be refused.
    const struct {
        const char* content;
        perms mode;
    } cases[] = {
        {"0123456789ABCDE\n", perms::owner_read | perms::owner_write},  // 15 digits
        {"0123456789ABCDEF\n", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
    };
    for (const auto& c : cases) {
        test_support::TempFolder settings;
        test_support::TempFolder program_folder;
        // The key file is looked for at ledgerwell/filekey under XDG_CONFIG_HOME, which is set to
        // this settings folder below.
        const auto key_file = settings / "ledgerwell" / "filekey";
        std::filesystem::create_directories(key_file.parent_path());
        test_support::WriteFileBytes(key_file, c.content);
        // The mode is set after writing, so it is the case's mode whatever the process umask gave
        // the new file.
        std::filesystem::permissions(key_file, c.mode);
        platform::ProcessOptions options;
        options.extra_environment = {"XDG_CONFIG_HOME=" + settings.str()};
        for (const auto& program : kPrograms) {
            std::string output;
            const auto result = platform::RunProcessCapture(Arguments(program, program_folder), output, true, options);
            ASSERT_TRUE(result.Started()) << program.name;
            // Each program, quillet included, must exit with 1 and print the key file's path and
            // the mode 0600 it expects, for either fault.
            EXPECT_EQ(result.exit_status, 1) << program.name << ": " << output;
            EXPECT_NE(output.find(key_file.string()), std::string::npos) << program.name << ": " << output;
            EXPECT_NE(output.find("0600"), std::string::npos) << program.name << ": " << output;
        }
    }
}

TEST(FileKeyStartup, ServicesStartWithoutAKeyFileOrWithAGoodOne) {
    // A null content means no key file at all; the other case is a valid 16-digit lowercase key
    // with mode 0600.
    for (const char* content : {static_cast<const char*>(nullptr), "0123456789abcdef\n"}) {
        test_support::TempFolder settings;
        test_support::TempFolder program_folder;
        if (content) {
            const auto key_file = settings / "ledgerwell" / "filekey";
            std::filesystem::create_directories(key_file.parent_path());
            test_support::WriteFileBytes(key_file, content);
            std::filesystem::permissions(key_file, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);
        }
        platform::ProcessOptions options;
        options.extra_environment = {"XDG_CONFIG_HOME=" + settings.str()};
        for (const auto& program : kPrograms) {
            if (std::string(program.name) == "quillet") continue;  // needs a display; its window test covers it
            std::string output;
            const auto result = platform::RunProcessCapture(Arguments(program, program_folder), output, true, options);
            if (std::string(program.name) == "fetchley") {
                // Past the key, Fetchley stops at the missing mail settings of this empty folder.
                EXPECT_EQ(output, "Your email information for the internet forms must be configured in the main "
                                  "program.\n");
                continue;
            }
            // The other service must get past the key and the empty folder and exit with 0.
            EXPECT_EQ(result.exit_status, 0) << program.name << ": " << output;
        }
    }
}

}  // namespace
