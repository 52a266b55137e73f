// A clock whose pauses really pass, at a hundredth of their length: processes that contend for a lock
// wait for each other as they would, in milliseconds instead of seconds.
#pragma once

#include <thread>

#include "platform/clock.h"

namespace test_support {

class HurriedClock final : public platform::Clock {
public:
    TimePoint Now() override { return start_ + (std::chrono::system_clock::now() - start_) * 100; }
    void SleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration / 100); }

private:
    TimePoint start_ = std::chrono::system_clock::now();
};

}  // namespace test_support
