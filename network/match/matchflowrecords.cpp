/*
 * Fills the match flow's records field by field; every name goes through one copy that cuts it to
 * fit its 48 bytes.
 */
#include "network/match/matchflowrecords.h"

#include <cstring>

namespace {

void MatchFlowCopyName(char (&to)[48], const char* text)
{
    // Clearing first drops the rest of a longer old name, and the copy stops at 47 bytes, so the
    // last byte stays zero as the terminator. Null text leaves the name empty.
    std::memset(to, 0, sizeof to);
    if (text) std::strncpy(to, text, sizeof to - 1);
}

}  // namespace

void CMatchSideSlots::SetName(int side, const char* text)
{
    if (side >= 0 && side <= 1) MatchFlowCopyName(name[side], text);
}

void CListPlayerEntry::Set(int32_t entryId, const CNetworkCharaRecord& c, int32_t w, const char* text, uint16_t a,
                           uint16_t b, uint8_t f)
{
    id = entryId;
    colour = c;
    word = w;
    zeroOnSet = 0;
    MatchFlowCopyName(name, text);
    pair[0] = a;
    pair[1] = b;
    flag = f;
}

void CListPlayerEntryEx::Set(int32_t entryId, const CNetworkCharaRecord& c, int32_t w0, int32_t w1, const char* text,
                             uint16_t a, uint16_t b, uint8_t f)
{
    id = entryId;
    colour = c;
    words[0] = w0;
    words[1] = w1;
    zeroOnSet = 0;
    MatchFlowCopyName(name, text);
    pair[0] = a;
    pair[1] = b;
    flag = f;
}

void CTimeStampRecord::SetFromSeconds(int64_t value)
{
    seconds = value;
    tick.SetUtc(value);
    tick.MarkLocal();
    valid = 1;
}

void CTimeStampRecord::SetNow()
{
    seconds = 0;
    valid = 0;
    tick.Clear();
    tick.SetServerTime();
    // Read back from the tick, so it has to follow SetServerTime.
    seconds = tick.utcSeconds;
}
