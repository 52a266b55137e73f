// The Date header value of sent mail (RFC 5322): English names whatever the locale, and the numeric zone.
#pragma once

#include <chrono>
#include <string>

namespace mail {

// "Fri, 11 Dec 2026 17:02:05 +0100" for the local time of `when`.
std::string MailDateText(std::chrono::system_clock::time_point when);

}  // namespace mail
