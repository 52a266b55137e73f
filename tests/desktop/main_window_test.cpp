// Quillet shows its main window under a real X display, and ends with status 0 when it is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "tests/support/peers.h"

namespace {

// True once a top-level window of that title is mapped on the screen.
bool WindowShown(const std::string& title) {
    std::string info;
    auto result = platform::RunProcessCapture({"xwininfo", "-name", title}, info, true);
    return result.Started() && result.exit_status == 0 && info.find("IsViewable") != std::string::npos;
}

TEST(QuilletMainWindow, ShowsTheDeskTitleAndClosesCleanly) {
    auto display = test_support::EnsureDisplay();
    test_support::RequireProgram("xwininfo", "x11-utils");
    test_support::TempFolder program_folder;
    test_support::PeerProcess quillet("quillet", {quillet_PATH, "--folder", program_folder.str()},
                                      program_folder / "quillet.log");

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline && quillet.Running()) {
        shown = WindowShown("Quillet Desk");
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown) << "no window titled \"Quillet Desk\" appeared:\n" << quillet.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // let it paint

    std::filesystem::path screenshot = std::filesystem::path(LEDGERWELL_BINARY_DIR) / "screenshots" / "quillet-main.png";
    std::filesystem::create_directories(screenshot.parent_path());
    test_support::SaveScreenshot(screenshot);
    EXPECT_GT(std::filesystem::file_size(screenshot), 0u);

    // SIGTERM closes the main frame the way the close box does.
    EXPECT_EQ(quillet.Stop(), 0) << quillet.Log();
}

}  // namespace
