// Calendar conversions of 64-bit seconds since 1970-01-01 00:00 UTC, in UTC or the machine's
// local time zone. None of them touches the process's time-zone setting.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct CalendarTime {
    int year = 0;    // full year
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int isDst = -1;  // local conversions: 1 daylight saving, 0 none, -1 let the zone decide
};

// The calendar fields of a time; nullopt when the time cannot be represented.
std::optional<CalendarTime> TimeToCalendar(int64_t seconds, bool local);
// Seconds of calendar fields read at offset 0 (UTC), fields out of range normalised.
std::optional<int64_t> UtcCalendarToTime(const CalendarTime& calendar);
// Seconds of calendar fields read in the local zone.
std::optional<int64_t> LocalCalendarToTime(const CalendarTime& calendar);

}  // namespace host
