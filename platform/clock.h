// Time and sleeping through one injectable clock, so that tests of retries and loops run at once.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint Now() override;
    void SleepFor(std::chrono::milliseconds duration) override;
};

// A clock that only moves when told to; sleeping moves it forward at once.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint{} + std::chrono::hours(24 * 365 * 40));
    TimePoint Now() override;
    void SleepFor(std::chrono::milliseconds duration) override;
    void Advance(std::chrono::milliseconds duration);
    std::chrono::milliseconds TotalSlept() const { return slept_; }

private:
    TimePoint now_;
    std::chrono::milliseconds slept_{0};
};

// The process-wide clock; the system clock unless a test sets another.
Clock& CurrentClock();
void SetClock(Clock* clock);  // nullptr restores the system clock

// Seconds since 1970 by the current clock.
std::int64_t NowSeconds();
void Sleep(std::chrono::milliseconds duration);

class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace platform
