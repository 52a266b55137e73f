// A clock whose pauses really pass, at a tenth of their length: processes that contend for a lock wait for
// each other as they would, in a tenth of the time. A shorter pause makes the ten lock attempts (one second
// here) too short for a loaded machine, where a holder may be descheduled for a while.
#pragma once

#include <thread>

#include "platform/clock.h"

namespace test_support {

class HurriedClock final : public platform::Clock {
public:
    static constexpr int kSpeedUp = 10;

    TimePoint Now() override { return start_ + (std::chrono::system_clock::now() - start_) * kSpeedUp; }
    void SleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration / kSpeedUp); }

private:
    TimePoint start_ = std::chrono::system_clock::now();
};

}  // namespace test_support
