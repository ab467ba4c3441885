/*
 * Reads the clock through one helper that breaks the current time into a std::tm, local or UTC,
 * with each platform's reentrant call, then derives today's date, the seconds since midnight and a
 * UTC timestamp from it.
 */
#include "text/datetext.h"

#include <cstdio>
#include <ctime>

namespace raffolo {

namespace {
// The time now, in its parts: local, or UTC.
std::tm now(bool utc = false) {
    const std::time_t seconds = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    if (utc)
        gmtime_s(&parts, &seconds);
    else
        localtime_s(&parts, &seconds);
#else
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
#endif
    return parts;
}
}  // namespace

CalendarDate today() {
    const std::tm local = now();
    // std::tm counts years from 1900 and months from 0, so both are shifted back.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string dateText(CalendarDate date) {
    char buffer[32];
    // Zero padding keeps the width fixed: month 3, day 7 give "03-07-" before the year.
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
    return buffer;
}

long secondsSinceMidnight() {
    const std::tm local = now();
    return local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
}

std::string utcTimeText() {
    const std::tm parts = now(true);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace raffolo
