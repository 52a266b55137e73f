#include "services/fetchley/stop_request.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#include "platform/clock.h"

namespace fetchley {
namespace {

std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Short enough that a stop during the sleep ends the program at once.
constexpr std::chrono::milliseconds kSleepSlice{200};

extern "C" void OnStopSignal(int) { g_stop_requested.store(true); }

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal during a pass must not turn the pass's reads and writes into failures.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StopRequested() { return g_stop_requested.load(); }

void RequestStop() { g_stop_requested.store(true); }

void ClearStopRequest() { g_stop_requested.store(false); }

bool SleepUnlessStopped(std::chrono::milliseconds duration) {
    while (duration.count() > 0) {
        if (StopRequested()) return false;
        const auto slice = std::min(duration, kSleepSlice);
        platform::Sleep(slice);
        duration -= slice;
    }
    return !StopRequested();
}

}  // namespace fetchley
