// The daily rate job's schedule: the option "RATETIME" says when, "RATETIME.date" says the day it last ran.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace fetchley {

struct RateScheduleState {
    std::string file_name;   // "RATETIME.date"
    int minutes_after = 30;  // added to the run's time for the second line of the file
    std::string date_line;   // the first line of the file, as last read
};

RateScheduleState InitRateSchedule();

// Reads the state file whole: the date line is the text before the first LF (the whole text when it holds
// none), the rest the text after it; both empty when the file is missing or empty. False, with both empty,
// when the file exists but cannot be read (busy or unreadable).
bool ReadRateScheduleFile(RateScheduleState& state, std::string& date_line, std::string& rest);

// The local date of `time` as month, day, a slash and the year: "1211/2026".
std::string FormatScheduleDate(std::time_t time);

// Minutes after midnight of a "RATETIME" value that is exactly "hh:mm" with hours 00-23 and minutes 00-59.
std::optional<int> ParseRateTime(std::string_view value);

// True when the job should run now: the value is a valid time, the local time is at or after it today, and
// the state file names no run today. A state file that cannot be read makes it wait for the next cycle.
bool IsRateJobDue(std::string_view value, RateScheduleState& state);

// Writes the state file for a run now: today's date, LF, and the local time `minutes_after` later as "hh:mm".
// False when the file could not be written.
bool WriteRateScheduleFile(const RateScheduleState& state);

}  // namespace fetchley
