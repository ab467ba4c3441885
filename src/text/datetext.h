#pragma once
// Today's date as the program writes it.

#include <string>

namespace raffolo {

struct CalendarDate {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

CalendarDate today();

// mm-dd-yyyy, ten characters.
std::string dateText(CalendarDate date);
inline std::string dateText() {
    return dateText(today());
}

// The present moment in UTC, as ISO 8601: "2026-12-13T15:02:42Z".
std::string utcTimeText();

// Seconds since local midnight.
long secondsSinceMidnight();

}  // namespace raffolo
