// Working files in "temp": each name goes to one caller only, in this process or another.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "foundation/working_files.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/processes_at_once.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class WorkingFilesTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
};

TEST_F(WorkingFilesTest, FirstFreeNameHoldingCrLf) {
    std::filesystem::create_directory("temp");
    WriteFileBytes("temp/src0.htm", "in use");
    WriteFileBytes("temp/src1.htm", "in use");
    // Names are numbered per extension from 0. src0 and src1.htm exist, so the first free name is
    // src2, created holding CRLF, and the next call gets src3. The .txt series starts again at 0.
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "temp/src2.htm");
    EXPECT_EQ(ReadFileBytes("temp/src2.htm"), "\r\n");
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "temp/src3.htm");
    EXPECT_EQ(foundation::CreateTempFile("txt"), "temp/src0.txt");
    EXPECT_EQ(ReadFileBytes("temp/src0.htm"), "in use");
}

TEST_F(WorkingFilesTest, MakesTheFolderAndSkipsPlantedLinks) {
    // This first call also makes the missing "temp" folder.
    EXPECT_EQ(foundation::CreateTempFile("csv"), "temp/src0.csv");
    // A link under a free name, even one pointing nowhere yet, is never followed or handed out.
    std::filesystem::create_symlink(folder_ / "outside.txt", "temp/src1.csv");
    // src1.csv is a dangling link, so it is skipped, and its target outside "temp" is never
    // created.
    EXPECT_EQ(foundation::CreateTempFile("csv"), "temp/src2.csv");
    EXPECT_FALSE(std::filesystem::exists("outside.txt"));
}

TEST_F(WorkingFilesTest, TempAsAPlainFileEndsWithAnEmptyPath) {
    WriteFileBytes("temp", "not a folder");
    // When "temp" is a plain file, every call returns an empty path and leaves that file
    // untouched.
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "");
    EXPECT_EQ(foundation::CreateTempFile("txt"), "");
    EXPECT_EQ(ReadFileBytes("temp"), "not a folder");
}

TEST_F(WorkingFilesTest, TwoProcessesGetDistinctFiles) {
    // Two processes each take 200 names at once. 400 distinct paths and 400 files show that no
    // name went to two callers.
    const std::vector<std::string> argv = {file_peer_PATH, folder_.str(), "temp", "200"};
    std::set<std::string> paths;
    for (const auto& outcome : test_support::RunAtOnce({argv, argv})) {
        EXPECT_EQ(outcome.status, 0);
        for (const auto& line : test_support::OutputLines(outcome.output)) paths.insert(line);
    }
    EXPECT_EQ(paths.size(), 400u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("temp"), {}), 400);
}

}  // namespace
