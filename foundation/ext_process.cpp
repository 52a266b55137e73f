/*
 * Starts an outside program as a child process and tracks it by process id until it is reaped.
 * IsStillRunning polls with a non-blocking waitpid and sets the id to 0 once the child is reaped.
 * TerminateIfRunning and the destructor build on that, so an id of 0 means there is nothing to
 * wait for or signal.
 */
#include "foundation/ext_process.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

#include "platform/clock.h"
#include "platform/process.h"

namespace foundation {
namespace {

// True when the child has ended and was reaped (or is no child of ours).
bool Reaped(pid_t pid) {
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // waitpid returns the pid once the child is reaped and 0 while it runs. It returns -1 (other
    // than EINTR) when there is no such child, and that case also counts as gone.
    return result != 0;
}

void WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

CExtProcess::~CExtProcess() {
    if (process_id_ <= 0) return;
    if (terminate_on_destroy) {
        TerminateIfRunning();
    } else if (!Reaped(process_id_)) {
        // The program outlives us: reap it whenever it ends, so it never stays a zombie.
        std::thread([pid = process_id_] { WaitFor(pid); }).detach();
    }
}

bool CExtProcess::Start(std::string_view program_path) {
    last_error_ = 0;
    std::string path(program_path);
    // Only a pair of quotation marks at both ends is removed; a lone quotation mark stays part of
    // the path.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) return false;
    program_file_name_ = std::filesystem::path(path).filename().string();
    pid_t pid = 0;
    if (auto failure = platform::StartChildProcess({path}, pid)) {
        last_error_ = failure->error_number;
        return false;
    }
    process_id_ = pid;
    return true;
}

bool CExtProcess::IsStillRunning() {
    if (process_id_ <= 0) return false;
    if (Reaped(process_id_)) {
        process_id_ = 0;
        return false;
    }
    return true;
}

void CExtProcess::TerminateIfRunning() {
    if (!IsStillRunning()) return;
    kill(process_id_, SIGTERM);
    platform::Clock& clock = platform::CurrentClock();
    const auto deadline = clock.Now() + kTerminateGrace;
    // Polls every 50 ms on the platform clock and stops early as soon as the child has been
    // reaped.
    while (clock.Now() < deadline) {
        if (!IsStillRunning()) return;
        clock.SleepFor(std::chrono::milliseconds(50));
    }
    if (!IsStillRunning()) return;
    kill(process_id_, SIGKILL);
    // The blocking wait after SIGKILL reaps the child so it does not stay a zombie.
    WaitFor(process_id_);
    process_id_ = 0;
}

}  // namespace foundation
