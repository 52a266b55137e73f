// A fake clock standing at a given local date and time, for code that writes local dates and times.
#pragma once

#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace test_support {

inline platform::FakeClock ClockAtLocalTime(int month, int day, int year, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return platform::FakeClock(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

}  // namespace test_support
