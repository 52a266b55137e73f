/*
 * Starts a peer process and blocks until its log shows "locked", so a test goes on only once the
 * lock is held. Release stops the process, and that lets the lock go.
 */
#include "tests/support/lock_holder.h"

#include <chrono>
#include <thread>

namespace test_support {

LockHolder::LockHolder(const std::vector<std::string>& argv)
    : process_("lock holder", argv, log_folder_ / "holder.log") {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 5 ms for up to 20 s. log_folder_ is declared before process_, so it exists when
    // the log path is built.
    while (process_.Log().find("locked\n") == std::string::npos) {
        if (!process_.Running() || std::chrono::steady_clock::now() > deadline) {
            std::string log = process_.Log();
            process_.Stop();
            throw PeerError("lock holder did not take its lock:\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void LockHolder::Release() { process_.Stop(); }

std::vector<std::string> PythonLockfHolder(const std::string& path, bool exclusive) {
    static const char* script =
        "import fcntl, sys, time\n"
        "f = open(sys.argv[1], 'r+b')\n"
        "fcntl.lockf(f, fcntl.LOCK_EX if sys.argv[2] == 'exclusive' else fcntl.LOCK_SH)\n"
        "print('locked', flush=True)\n"
        "time.sleep(3600)\n";
    RequireProgram("/usr/bin/python3", "python3");
    return {"/usr/bin/python3", "-c", script, path, exclusive ? "exclusive" : "shared"};
}

}  // namespace test_support
