/*
 * Formats a time point as a mail Date header value in local time, with fixed English day and month
 * names and the zone offset taken from tm_gmtoff.
 */
#include "mail/mail_date.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace mail {

std::string MailDateText(std::chrono::system_clock::time_point when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Example: tm_gmtoff -16200 gives -270 minutes and sign '-', then labs and the split into 4
    // hours and 30 minutes print "-0430".
    long offset_minutes = local.tm_gmtoff / 60;
    char sign = offset_minutes < 0 ? '-' : '+';
    offset_minutes = std::labs(offset_minutes);
    char text[64];
    // The % 7 and % 12 keep the name-table indexes in range.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, offset_minutes / 60, offset_minutes % 60);
    return text;
}

}  // namespace mail
