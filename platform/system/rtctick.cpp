#include "platform/system/rtctick.h"

#include "host/calendar.h"
#include "host/storefront_client.h"
#include "platform/storefront/onlinecontext.h"

namespace {

host::CalendarTime ToHost(const RtcCalendar& c)
{
    host::CalendarTime t;
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    t.isDst = c.isDst;
    return t;
}

}  // namespace

uint16_t CRtcTick::UpdateCalendar()
{
    const auto c = host::TimeToCalendar(local ? localSeconds : utcSeconds, local);
    if (!c) return 0;
    year = uint16_t(c->year);
    month = uint16_t(c->month);
    day = uint16_t(c->day);
    hour = uint16_t(c->hour);
    minute = uint16_t(c->minute);
    second = uint16_t(c->second);
    fraction = 0;
    return year;
}

void CRtcTick::Clear()
{
    local = false;
    utcSeconds = localSeconds = 0;
    year = month = day = hour = minute = second = 0;
    fraction = 0;
}

uint16_t CRtcTick::MarkLocal()
{
    localSeconds = utcSeconds;
    local = true;
    return UpdateCalendar();
}

uint16_t CRtcTick::SetTime(int64_t seconds)
{
    utcSeconds = localSeconds = seconds;
    local = true;
    return UpdateCalendar();
}

uint16_t CRtcTick::SetUtc(int64_t seconds)
{
    utcSeconds = seconds;
    local = false;
    return UpdateCalendar();
}

uint16_t CRtcTick::SetServerTime()
{
    host::store::Client* client = GetStorefrontClient();
    return SetUtc(int64_t(client ? client->GetServerRealTime() : 0));
}

uint16_t CRtcTick::SetPacificDate(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi)
{
    RtcCalendar calendar{y, mo, d, h, mi, 0, 0};
    return SetUtc(MakeTimePacific(calendar));
}

int64_t MakeTimePacific(const RtcCalendar& calendar)
{
    // The zone these dates were written in carries no offset: read them at offset 0, whatever the
    // machine's own zone, without switching the process's zone.
    return host::UtcCalendarToTime(ToHost(calendar)).value_or(-1);
}

int64_t CalendarToTime(const RtcCalendar& calendar)
{
    return host::LocalCalendarToTime(ToHost(calendar)).value_or(0);
}

RtcCalendar TimeToCalendar(int64_t seconds)
{
    RtcCalendar out;
    const auto c = host::TimeToCalendar(seconds, true);
    if (!c) return out;
    out = {uint16_t(c->year), uint16_t(c->month), uint16_t(c->day), uint16_t(c->hour), uint16_t(c->minute),
           uint16_t(c->second), 0};
    return out;
}
