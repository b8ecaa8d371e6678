/*
 * Keeps the select screen's cursor record for each side and moves it between peers. Received
 * messages fill a side's record, the clash rule compares both records and may recolour one, and
 * local cursors are encoded and sent on the match channel.
 */
#include "network/match/selectcursor.h"

#include <array>

#include "network/transport/reliablechannel.h"

namespace {

constexpr int32_t kColourCount = 47;
constexpr uint8_t kNoChara = 255;

}  // namespace

CSelPeerCursor& GetSelPeerCursor(int32_t side)
{
    // Only the lowest bit counts, so side 2 gives record 0.
    return SelPeerCursors()[size_t(side & 1)];
}

void ClearSelPeerCursors()
{
    SelPeerCursors() = {};
}

PeerColourClashResult ResolvePeerColourClash()
{
    PeerColourClashResult result;
    std::array<CSelPeerCursor, 2>& records = SelPeerCursors();
    for (int32_t i = 0; i < 2; ++i) {
        CSelPeerCursor& own = records[size_t(i)];
        const CSelPeerCursor& other = records[size_t(1 - i)];
        if (own.decided != 0 && (own.confirmed == 0 || other.decided != 0) && other.confirmed != 0) {
            if (own.chara == other.chara && own.colour == other.colour) {
                own.colour = other.colour == 0 ? 1 : 0;
                result.changed = uint8_t(result.changed | (1u << i));
            }
            result.settled = uint8_t(result.settled | (1u << i));
        }
        // Runs inside the loop, so side 1 already sees side 0's new flag. If both decide before
        // the same call, side 0 passes and side 1 gives way.
        own.confirmed = own.decided;
    }
    return result;
}

std::vector<uint8_t> EncodeSelectCursor(int32_t side, int32_t chara, int32_t colour, int32_t decided)
{
    // 255 is reserved for none, so out-of-range characters become it.
    const uint8_t c = chara >= 0 && chara < kNoChara ? uint8_t(chara) : kNoChara;
    const uint8_t k = colour >= 0 && colour < kColourCount ? uint8_t(colour) : 0;
    return {kMsgMatchSelectCursor, 0, uint8_t(side), c, k, uint8_t(decided != 0 ? 1 : 0)};
}

bool ReadSelectCursorMessage(const uint8_t* message, int32_t length)
{
    if (message == nullptr || length < kSelectCursorMessageLength || message[0] != kMsgMatchSelectCursor) return false;
    if (message[2] > 1) return false;
    // Leaves confirmed and remote untouched.
    CSelPeerCursor& r = SelPeerCursors()[message[2]];
    r.chara = message[3] == kNoChara ? -1 : message[3];
    r.colour = message[4] < kColourCount ? message[4] : 0;
    r.decided = message[5] != 0 ? 1 : 0;
    return true;
}

void SendSelectCursor(int32_t side, int32_t chara, int32_t colour, int32_t decided)
{
    const std::vector<uint8_t> m = EncodeSelectCursor(side, chara, colour, decided);
    GetMatchChannel().Send(m.data(), uint16_t(m.size()));
}
