/*
 * Decides once a day whether the rate job is due, and records each run. ParseRateTime turns the
 * "hh:mm" option into minutes after midnight. IsRateJobDue compares those minutes with the local
 * clock, then reads the state file's first line and compares it with today's date from
 * FormatScheduleDate. After a run, WriteRateScheduleFile stores today's date, which keeps
 * IsRateJobDue false for the rest of that day. RateScheduleState carries the file name, the minute
 * offset and the last date line read between these calls.
 */
#include "services/fetchley/rate_schedule.h"

#include <cstdio>

#include "foundation/whole_file.h"
#include "platform/clock.h"

namespace fetchley {
namespace {

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    // localtime_r writes into the caller's struct rather than a shared static one.
    localtime_r(&time, &local);
    return local;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

RateScheduleState InitRateSchedule() {
    RateScheduleState state;
    state.file_name = std::string("RATETIME") + ".date";
    state.minutes_after = 30;
    return state;
}

bool ReadRateScheduleFile(RateScheduleState& state, std::string& date_line, std::string& rest) {
    date_line.clear();
    rest.clear();
    foundation::WholeFile file = foundation::ReadWholeFile(state.file_name);
    // A missing file is success with both outputs empty, so IsRateJobDue treats the job as never
    // run.
    if (file.status == foundation::WholeFileStatus::Missing) return true;
    if (!file.ok()) return false;
    // With no LF, find gives npos and substr(0, npos) takes the whole text, while rest stays
    // empty.
    const std::size_t end = file.bytes.find('\n');
    date_line = file.bytes.substr(0, end);
    if (end != std::string::npos) rest = file.bytes.substr(end + 1);
    state.date_line = date_line;
    return true;
}

std::string FormatScheduleDate(std::time_t time) {
    const std::tm local = LocalTime(time);
    char text[32];
    // %.2d pads to two digits and %.4d to four. tm_mon counts from 0 and tm_year from 1900, hence
    // the +1 and +1900.
    std::snprintf(text, sizeof text, "%.2d%.2d/%.4d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return text;
}

std::optional<int> ParseRateTime(std::string_view value) {
    // A value like "7:30" is rejected here because it is only four characters long.
    if (value.size() != 5 || value[2] != ':') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        if (!IsDigit(value[i])) return std::nullopt;
    }
    const int hour = (value[0] - '0') * 10 + (value[1] - '0');
    const int minute = (value[3] - '0') * 10 + (value[4] - '0');
    if (hour > 23 || minute > 59) return std::nullopt;
    // For example, "09:30" gives 9*60+30 = 570.
    return hour * 60 + minute;
}

bool IsRateJobDue(std::string_view value, RateScheduleState& state) {
    const std::optional<int> set_time = ParseRateTime(value);
    if (!set_time) return false;
    const std::time_t now = static_cast<std::time_t>(platform::NowSeconds());
    const std::tm local = LocalTime(now);
    // With a set time of 570, a clock at 09:15 (555) is too early, so the job is not due.
    if (local.tm_hour * 60 + local.tm_min < *set_time) return false;
    std::string date_line;
    std::string rest;
    if (!ReadRateScheduleFile(state, date_line, rest)) return false;
    return date_line.empty() || date_line != FormatScheduleDate(now);
}

bool WriteRateScheduleFile(const RateScheduleState& state) {
    const std::time_t now = static_cast<std::time_t>(platform::NowSeconds());
    // The offset can cross midnight: 23:45 plus 30 minutes is written as "00:15".
    const std::tm next = LocalTime(now + static_cast<std::time_t>(state.minutes_after) * 60);
    char time_text[16];
    std::snprintf(time_text, sizeof time_text, "%.2d:%.2d", next.tm_hour, next.tm_min);
    return foundation::WriteStringToFile(FormatScheduleDate(now) + "\n" + time_text, state.file_name);
}

}  // namespace fetchley
