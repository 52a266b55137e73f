// Working files in "temp": each name goes to one caller only, in this process or another.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/working_files.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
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
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "temp/src2.htm");
    EXPECT_EQ(ReadFileBytes("temp/src2.htm"), "\r\n");
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "temp/src3.htm");
    EXPECT_EQ(foundation::CreateTempFile("txt"), "temp/src0.txt");
    EXPECT_EQ(ReadFileBytes("temp/src0.htm"), "in use");
}

TEST_F(WorkingFilesTest, MakesTheFolderAndSkipsPlantedLinks) {
    EXPECT_EQ(foundation::CreateTempFile("csv"), "temp/src0.csv");
    // A link under a free name, even one pointing nowhere yet, is never followed or handed out.
    std::filesystem::create_symlink(folder_ / "outside.txt", "temp/src1.csv");
    EXPECT_EQ(foundation::CreateTempFile("csv"), "temp/src2.csv");
    EXPECT_FALSE(std::filesystem::exists("outside.txt"));
}

TEST_F(WorkingFilesTest, TempAsAPlainFileEndsWithAnEmptyPath) {
    WriteFileBytes("temp", "not a folder");
    EXPECT_EQ(foundation::CreateTempHtmlFile(), "");
    EXPECT_EQ(foundation::CreateTempFile("txt"), "");
    EXPECT_EQ(ReadFileBytes("temp"), "not a folder");
}

TEST_F(WorkingFilesTest, TwoProcessesGetDistinctFiles) {
    std::string outputs[2];
    int statuses[2] = {-1, -1};
    std::thread peers[2];
    for (int i = 0; i < 2; ++i) {
        peers[i] = std::thread([&, i] {
            statuses[i] =
                platform::RunProcessCapture({file_peer_PATH, folder_.str(), "temp", "200"}, outputs[i]).exit_status;
        });
    }
    for (auto& peer : peers) peer.join();
    std::set<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(statuses[i], 0);
        std::istringstream lines(outputs[i]);
        for (std::string line; std::getline(lines, line);) paths.insert(line);
    }
    EXPECT_EQ(paths.size(), 400u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("temp"), {}), 400);
}

}  // namespace
