// A second process for the user file tests, working on a program folder alongside the test.
//   users_peer FOLDER add PREFIX N    saves the users PREFIX0 .. PREFIX<N-1>, one SaveUserRecord each
// The file key comes from the settings folder of the environment, as in the programs. Lock pauses run at a
// hundredth of their length; a save refused for a busy lock is tried again.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/file_key.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "reports/user_security_file.h"
#include "tests/support/hurried_clock.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "users_peer: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[2]) != "add") return Fail("usage: users_peer FOLDER add PREFIX N");
    std::string error = platform::EnterProgramFolder(argv[1]);
    if (!error.empty()) return Fail(error);
    error = foundation::LoadFileKeySetting();
    if (!error.empty()) return Fail(error);
    test_support::HurriedClock clock;
    platform::ScopedClock scoped(clock);
    for (int i = 0; i < std::atoi(argv[4]); ++i) {
        reports::UserSecurityRecord user;
        const std::string name = std::string(argv[3]) + std::to_string(i);
        if (!user.SetName(name)) return Fail("name " + name);
        // A save refused while the other program held the lock through every attempt is tried again, as a
        // user would; what counts is that no save that succeeded is lost.
        int attempts = 0;
        while (!reports::SaveUserRecord(user)) {
            if (++attempts == 100) return Fail("save " + name);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
}
