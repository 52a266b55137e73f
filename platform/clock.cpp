/*
 * Routes every time read and sleep through one process-wide Clock pointer. While it is null, the
 * static SystemClock answers; otherwise the clock installed by SetClock or ScopedClock does.
 * FakeClock never waits: its sleeps and Advance calls only move its stored time.
 */
#include "platform/clock.h"

#include <thread>

namespace platform {
namespace {

SystemClock g_system_clock;
Clock* g_clock = nullptr;

}  // namespace

Clock::TimePoint SystemClock::Now() { return std::chrono::system_clock::now(); }

void SystemClock::SleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

FakeClock::FakeClock(TimePoint start) : now_(start) {}

Clock::TimePoint FakeClock::Now() { return now_; }

void FakeClock::SleepFor(std::chrono::milliseconds duration) {
    now_ += duration;
    slept_ += duration;
}

void FakeClock::Advance(std::chrono::milliseconds duration) { now_ += duration; }

Clock& CurrentClock() { return g_clock ? *g_clock : g_system_clock; }

void SetClock(Clock* clock) { g_clock = clock; }

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(CurrentClock().Now().time_since_epoch()).count();
}

void Sleep(std::chrono::milliseconds duration) { CurrentClock().SleepFor(duration); }

// Keeps the previous pointer, even a null one, so nested scopes restore their clocks in reverse
// order.
ScopedClock::ScopedClock(Clock& clock) : previous_(g_clock) { g_clock = &clock; }

ScopedClock::~ScopedClock() { g_clock = previous_; }

}  // namespace platform
