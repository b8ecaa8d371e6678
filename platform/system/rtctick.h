// The system's date-and-time value: seconds since 1970-01-01 00:00 UTC with the broken-down
// calendar fields, shown either as UTC or as the machine's local time.
#pragma once

#include <cstdint>

class CRtcTick {
public:
    CRtcTick() = default;
    virtual ~CRtcTick() = default;
    CRtcTick(const CRtcTick&) = default;
    CRtcTick& operator=(const CRtcTick&) = default;

    // Recomputes the calendar fields from the local or the UTC seconds; answers the year, or 0
    // (nothing changed) when the time cannot be converted.
    uint16_t UpdateCalendar();
    void Clear();
    // Copies the UTC seconds into the local seconds and shows local time.
    uint16_t MarkLocal();
    // Stores the value in both slots and shows local time.
    uint16_t SetTime(int64_t seconds);
    uint16_t SetUtc(int64_t seconds);
    uint16_t SetUtc(const CRtcTick& other) { return SetUtc(other.utcSeconds); }
    // The storefront's server time, as UTC.
    uint16_t SetServerTime();
    // A date read at offset 0 with no daylight saving, as UTC seconds. The process's time zone
    // is not touched.
    uint16_t SetPacificDate(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute);

    bool local = false;
    int64_t utcSeconds = 0;
    int64_t localSeconds = 0;
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    int32_t fraction = 0;
};

struct RtcCalendar {
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int32_t isDst = -1;  // MakeTimePacific reads it; the zone of offset 0 has no daylight saving
};

// The calendar fields read at offset 0, as seconds since 1970 (-1 when they cannot be converted).
int64_t MakeTimePacific(const RtcCalendar& calendar);
// Local calendar fields to seconds; 0 when the runtime cannot represent the date.
int64_t CalendarToTime(const RtcCalendar& calendar);
// Seconds to local calendar fields (all zero when the time cannot be converted).
RtcCalendar TimeToCalendar(int64_t seconds);
