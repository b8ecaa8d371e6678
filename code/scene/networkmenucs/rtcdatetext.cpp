/*
 * Converts a time in seconds to calendar fields through CRtcTick and prints them zero-padded.
 */
#include "code/scene/networkmenucs/rtcdatetext.h"

#include <cstdio>

#include "platform/system/rtctick.h"

std::string FormatRtcDateText(int64_t seconds)
{
    if (seconds == 0) return {};
    CRtcTick tick;
    tick.SetTime(seconds);
    // A date with a four-digit year needs 19 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tick.year, tick.month, tick.day, tick.hour,
                  tick.minute, tick.second);
    return text;
}
