/*
 * Converts between seconds since 1970 and calendar fields by way of the C library's tm.
 * TimeToCalendar checks the range before converting, the two reverse functions after it, and each
 * reports failure as nullopt.
 */
#include "host/calendar.h"

#include <time.h>

namespace host {

namespace {

std::optional<CalendarTime> FromTm(const tm* t)
{
    if (t == nullptr) return std::nullopt;
    CalendarTime c;
    c.year = t->tm_year + 1900;
    c.month = t->tm_mon + 1;
    c.day = t->tm_mday;
    c.hour = t->tm_hour;
    c.minute = t->tm_min;
    c.second = t->tm_sec;
    c.isDst = t->tm_isdst;
    return c;
}

// Fields are passed on unchecked, since timegm and mktime normalise them: month 13 of 2023 becomes
// January 2024.
tm ToTm(const CalendarTime& c)
{
    tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_isdst = c.isDst;
    return t;
}

// Years the calendar handles: those of the 64-bit runtime conversions (1970 up to 3000).
bool InRange(int64_t seconds)
{
    return seconds >= 0 && seconds <= 32535215999LL;
}

}  // namespace

std::optional<CalendarTime> TimeToCalendar(int64_t seconds, bool local)
{
    if (!InRange(seconds)) return std::nullopt;
    const time_t value = time_t(seconds);
    tm result{};
    if (local) tzset();  // follow the zone as it stands now
    return FromTm(local ? localtime_r(&value, &result) : gmtime_r(&value, &result));
}

std::optional<int64_t> UtcCalendarToTime(const CalendarTime& calendar)
{
    tm t = ToTm(calendar);
    const time_t value = timegm(&t);
    // The C library returns -1 for failure, which is also the second before 1970; that time is out
    // of range anyway, so nothing valid is lost.
    if (value == time_t(-1) || !InRange(value)) return std::nullopt;
    return int64_t(value);
}

std::optional<int64_t> LocalCalendarToTime(const CalendarTime& calendar)
{
    tm t = ToTm(calendar);
    tzset();
    // An isDst of -1 makes mktime work out daylight saving from the zone's rules.
    const time_t value = mktime(&t);
    if (value == time_t(-1) || !InRange(value)) return std::nullopt;
    return int64_t(value);
}

}  // namespace host
