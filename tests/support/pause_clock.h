// A fake clock that lets a test act during a given pause: the pause is counted, the time moves on,
// then the test's action runs (e.g. ending a lock holder "during the third pause").
#pragma once

#include <functional>

#include "platform/clock.h"

namespace test_support {

class PauseClock final : public platform::Clock {
public:
    TimePoint Now() override { return clock_.Now(); }
    void SleepFor(std::chrono::milliseconds duration) override {
        clock_.SleepFor(duration);
        ++pauses_;
        if (on_pause) on_pause(pauses_);
    }
    int Pauses() const { return pauses_; }
    std::chrono::milliseconds TotalSlept() const { return clock_.TotalSlept(); }

    std::function<void(int pause_number)> on_pause;

private:
    platform::FakeClock clock_;
    int pauses_ = 0;
};

}  // namespace test_support
