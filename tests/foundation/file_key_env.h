// Points the per-user settings folder at a private folder for one test, and puts the file key back after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/file_key.h"
#include "tests/support/temp_folder.h"

namespace foundation_test {

class ScopedSettingsFolder {
public:
    ScopedSettingsFolder() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
        setenv("XDG_CONFIG_HOME", folder_.str().c_str(), 1);
        std::filesystem::create_directories(Folder());
    }
    ~ScopedSettingsFolder() {
        std::error_code ignored;
        std::filesystem::remove(KeyFile(), ignored);
        foundation::LoadFileKeySetting();  // no key file here any more: back to the default
        if (previous_) setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path Folder() const { return folder_ / "ledgerwell"; }
    std::filesystem::path KeyFile() const { return Folder() / foundation::kFileKeySettingName; }
    // Writes the key file with the given mode.
    void WriteKey(const std::string& content, std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::owner_write) {
        test_support::WriteFileBytes(KeyFile(), content);
        std::filesystem::permissions(KeyFile(), mode);
    }

private:
    test_support::TempFolder folder_;
    std::optional<std::string> previous_;
};

}  // namespace foundation_test
