// Where the per-user settings folder is, from the environment.
#include "platform/user_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Sets an environment variable for its scope, or removes it for a null value, and on destruction
// restores the earlier value or its absence; nested objects undo in reverse order.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The text getenv returns may change with later setenv calls, so the old value is copied
        // into a string.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> previous_;
};

// XDG_CONFIG_HOME counts only when it is an absolute path; when it is unset, empty or relative,
// the folder falls back to HOME plus ".config", with the program's own folder name appended.
TEST(UserSettings, FolderFollowsXdgConfigHome) {
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/srv/conf", "/srv/conf/ledgerwell"},
        {nullptr, "/home/clerk/.config/ledgerwell"},
        {"", "/home/clerk/.config/ledgerwell"},
        {"relative/conf", "/home/clerk/.config/ledgerwell"},  // XDG ignores relative paths
    };
    ScopedEnvironment home("HOME", "/home/clerk");
    for (const auto& c : cases) {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(platform::UserSettingsFolder().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(UserSettings, ReadsAFileWithItsModeAndTellsMissingApart) {
    test_support::TempFolder folder;
    ScopedEnvironment xdg("XDG_CONFIG_HOME", folder.str().c_str());
    // Missing, before the folder or file exists, is a status of its own, apart from Failed.
    EXPECT_EQ(platform::ReadUserSettingFile("filekey", 100).status, platform::UserSettingFile::Status::Missing);

    std::filesystem::create_directories(folder / "ledgerwell");
    test_support::WriteFileBytes(folder / "ledgerwell" / "filekey", "0123");
    std::filesystem::permissions(folder / "ledgerwell" / "filekey", std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::owner_write);
    auto read = platform::ReadUserSettingFile("filekey", 100);
    EXPECT_EQ(read.status, platform::UserSettingFile::Status::Read);
    EXPECT_EQ(read.bytes, "0123");
    EXPECT_EQ(read.mode, 0600u);
    EXPECT_EQ(read.path, folder / "ledgerwell" / "filekey");

    // A limit of 3 below the file's 4 bytes gives Failed rather than a shortened read, and a
    // folder under the name fails too.
    EXPECT_EQ(platform::ReadUserSettingFile("filekey", 3).status, platform::UserSettingFile::Status::Failed);
    std::filesystem::create_directories(folder / "ledgerwell" / "folder");
    EXPECT_EQ(platform::ReadUserSettingFile("folder", 100).status, platform::UserSettingFile::Status::Failed);
}

}  // namespace
