// A fresh program folder as the current directory for one test, a fake clock so that lock retries pass at
// once, and short helpers for the files a test lays out and looks at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

namespace test_support {

class ProgramFolderTest : public ::testing::Test {
protected:
    TempFolder folder_;
    ScopedCurrentFolder current_{folder_.path()};
    platform::FakeClock clock_;
    platform::ScopedClock scoped_clock_{clock_};

    std::filesystem::path At(const std::string& relative) const { return folder_ / relative; }
    bool Exists(const std::string& relative) const {
        std::error_code ignored;
        return std::filesystem::exists(At(relative), ignored);
    }
    std::string Read(const std::string& relative) const { return ReadFileBytes(At(relative)); }
    // Writes the file, making its folders.
    void Put(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(At(relative).parent_path());
        WriteFileBytes(At(relative), bytes);
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(At(relative)); }
};

}  // namespace test_support
