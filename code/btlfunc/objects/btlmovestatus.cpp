/*
 * Converts a move status to and from its eleven-word saved form, and expands an object's contact
 * bits into the seven hit values scripts read. Pack and Unpack are mirror images: a member moved
 * in one must move in the other, or saved copies load into the wrong fields.
 */
#include "code/btlfunc/objects/btlmovestatus.h"

#include "code/btlfunc/objects/btlobject.h"

namespace {

// Goes through unsigned so that a negative low half cannot sign-extend over the high one: Pair(-1,
// 2) is 0x0002FFFF.
int32_t Pair(int16_t low, int16_t high) { return int32_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)); }
int16_t Low(int32_t w) { return int16_t(uint16_t(uint32_t(w))); }
int16_t High(int32_t w) { return int16_t(uint16_t(uint32_t(w) >> 16)); }

} // namespace

MOVE_STATUS::Words MOVE_STATUS::Pack() const
{
    return Words{Pair(CharaNo, CallCount),      Pair(FrameCallCount, isUpdate), MvCount, MvCountFrame,
                 Pair(isFrameUpdate, DataPattern), Pair(DataFrame, isLanding),   Pair(DataDelayVal, DataDelay),
                 Pair(flags, FrameID),           Pair(Param0, Param1),           Pair(Param2, Param3), 0};
}

MOVE_STATUS MOVE_STATUS::Unpack(const Words& w)
{
    MOVE_STATUS s;
    s.CharaNo = Low(w[0]);
    s.CallCount = High(w[0]);
    s.FrameCallCount = Low(w[1]);
    s.isUpdate = High(w[1]);
    s.MvCount = w[2];
    s.MvCountFrame = w[3];
    s.isFrameUpdate = Low(w[4]);
    s.DataPattern = High(w[4]);
    s.DataFrame = Low(w[5]);
    s.isLanding = High(w[5]);
    s.DataDelayVal = Low(w[6]);
    s.DataDelay = High(w[6]);
    s.flags = Low(w[7]);
    s.FrameID = High(w[7]);
    s.Param0 = Low(w[8]);
    s.Param1 = High(w[8]);
    s.Param2 = Low(w[9]);
    s.Param3 = High(w[9]);
    return s;
}

HIT_STATUS_WORDS ReadHitStatus(const CHARA_DATA& o)
{
    const uint32_t w = o.contactFlags;
    HIT_STATUS_WORDS s{};
    // Written before the early return, so the contact kind is reported even when no flag is set.
    s[3] = int16_t(o.contactKind);
    if (w == 0) return s;
    // Base value first, extra bits after: 0x404 gives 1, then 4 and 0x10, so 21.
    int16_t type = (w & 0x2) ? 2 : (w & 0xF) ? 1 : 0;
    if (w & 0x4) {
        type |= 4;
        if (w & 0x400) type |= 0x10;
    }
    if (w & 0x80) type |= 8;
    if (w & 0x10000) type |= 0x20;
    if (w & 0x20000) type |= 0x40;
    s[0] = type;
    s[1] = (w & 0x20) ? 2 : (w & 0x10) ? 5 : 0;
    s[2] = (w & 0x100) ? 1 : 0;
    s[4] = (w & 0x2000) ? 1 : 0;
    s[5] = (w & 0x8000) ? 1 : (w & 0x4000) ? 2 : 0;
    s[6] = (w & 0x1000) ? 1 : 0;
    return s;
}
