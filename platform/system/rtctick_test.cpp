/*
 * Checks the conversions between seconds and calendar fields under chosen time zones. The tests
 * steer the runtime through the TZ variable, which is shared by the whole process, so they rely on
 * no other thread reading or changing it meanwhile.
 */
#include "platform/system/rtctick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(RtcTick, PacificDateIsReadAtOffsetZeroAndLeavesTheZoneAlone)
{
    const char* before = std::getenv("TZ");
    // Copied because a later setenv or unsetenv may invalidate the pointer getenv returned.
    const std::string saved = before ? before : "";
    for (const char* zone : std::initializer_list<const char*>{"UTC0", "JST-9", nullptr}) {
        if (zone) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        CRtcTick tick;
        tick.SetPacificDate(2019, 12, 31, 23, 59);
        // One minute before 1577836800, which is 2020-01-01 00:00 UTC.
        EXPECT_EQ(tick.utcSeconds, 1577836740);
        EXPECT_FALSE(tick.local);
        EXPECT_EQ(tick.year, 2019);
        EXPECT_EQ(tick.month, 12);
        EXPECT_EQ(tick.day, 31);
        EXPECT_EQ(tick.hour, 23);
        EXPECT_EQ(tick.minute, 59);
        EXPECT_EQ(tick.second, 0);
        const char* after = std::getenv("TZ");
        if (zone) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, zone);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

TEST(RtcTick, LocalAndUtcViewsOfOneValue)
{
    setenv("TZ", "JST-9", 1);
    CRtcTick local;
    local.SetTime(1577836740);
    EXPECT_TRUE(local.local);
    // JST-9 means nine hours ahead of UTC, so 23:59 on 31 December reads as 08:59 on 1 January
    // 2020.
    EXPECT_EQ(local.year, 2020);
    EXPECT_EQ(local.hour, 8);
    CRtcTick utc;
    utc.SetUtc(1577836740);
    EXPECT_EQ(utc.year, 2019);
    EXPECT_EQ(utc.hour, 23);
    utc.MarkLocal();
    EXPECT_EQ(utc.hour, 8);
    utc.Clear();
    EXPECT_EQ(utc.year, 0);
    EXPECT_EQ(CalendarToTime({2020, 1, 1, 8, 59, 0, 0}), 1577836740);
    EXPECT_EQ(TimeToCalendar(1577836740).hour, 8);
    unsetenv("TZ");
    EXPECT_EQ(CalendarToTime({60000, 1, 1, 0, 0, 0, 0}), 0);  // beyond what the calendar holds
    CRtcTick far;
    // Five seconds before 1970 is refused, and the answer 0 stands for no year.
    EXPECT_EQ(far.SetUtc(-5), 0);
}
