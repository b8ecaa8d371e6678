/*
 * Builds and reads the room's small battle messages, each opening with a two-byte big-endian
 * number that selects its layout. The Encode functions write the fields at fixed offsets, and
 * HandleRoomMessages reads them back from the same offsets into one shared state record. Sending
 * goes through callbacks set by SetRoomMessageRoute, except that an owner's message to itself
 * waits in a local queue until TakeLocalRoomMessages fetches it.
 */
#include "network/roommessages.h"

#include "librariesandsdks/dxtools/bytestream.h"

namespace {

ROOM_MESSAGE_ROUTE g_route;
std::vector<RoomMessage> g_local;
ROOM_MESSAGE_STATE g_roomMessageState;

RoomMessage Start(uint16_t number, size_t length)
{
    RoomMessage m(length, 0);
    bytes::StoreU16BE(m.data(), number);
    return m;
}

int32_t Word(const uint8_t* p) { return int32_t(bytes::LoadU32BE(p)); }

// Entries 1 and 2 change places on the wire: offset 10 carries series[2] and offset 14 series[1].
// Writer and reader must use the same table, or the two values arrive swapped.
constexpr std::array<size_t, 6> kSeriesOrder{0, 2, 1, 3, 4, 5};

}  // namespace

RoomMessage EncodeEndMenuChoice(int32_t id)
{
    RoomMessage m = Start(kRoomMsgEndMenuChoice, 8);
    // The id starts at offset 4; bytes 2 and 3 stay zero.
    bytes::StoreU32BE(m.data() + 4, uint32_t(id));
    return m;
}

RoomMessage EncodeSeriesRecord(int32_t kind, const std::array<int32_t, 6>& series)
{
    // 2 bytes of number, 4 of kind and 6 × 4 of series make 30.
    RoomMessage m = Start(kRoomMsgSeries, 30);
    bytes::StoreU32BE(m.data() + 2, uint32_t(kind));
    for (size_t i = 0; i < kSeriesOrder.size(); ++i) bytes::StoreU32BE(m.data() + 6 + 4 * i, uint32_t(series[kSeriesOrder[i]]));
    return m;
}

RoomMessage EncodeBattleWinner(int32_t winnerSide)
{
    RoomMessage m = Start(kRoomMsgBattleWinner, 4);
    bytes::StoreU16BE(m.data() + 2, uint16_t(winnerSide));
    return m;
}

RoomMessage EncodeAfterBattle() { return Start(kRoomMsgAfterBattle, 2); }

RoomMessage EncodeEndMenuDecision(int32_t memberSide, int32_t id)
{
    RoomMessage m = Start(kRoomMsgEndMenuDecision, 10);
    bytes::StoreU32BE(m.data() + 2, uint32_t(memberSide));
    bytes::StoreU32BE(m.data() + 6, uint32_t(id));
    return m;
}

RoomMessage EncodeLoadedMark(uint16_t number) { return Start(number, 2); }

int32_t SeriesKindForDecision(int32_t decision) { return decision == 1 ? 2 : decision == 2 ? 3 : 1; }

void SetRoomMessageRoute(const ROOM_MESSAGE_ROUTE& route) { g_route = route; }

void SendRoomMessageToOwner(const RoomMessage& message)
{
    // Without an isOwner callback the message takes the sending path, and without sendToOwner it
    // is dropped.
    if (g_route.isOwner && g_route.isOwner()) {
        g_local.push_back(message);
    } else if (g_route.sendToOwner) {
        g_route.sendToOwner(message.data(), message.size());
    }
}

// Queues nothing locally, so the sender's own state is not changed by this call.
void SendRoomMessageToRoom(const RoomMessage& message)
{
    if (g_route.sendToRoom) g_route.sendToRoom(message.data(), message.size());
}

std::vector<RoomMessage> TakeLocalRoomMessages()
{
    std::vector<RoomMessage> out;
    // The swap empties the queue in one step, so messages added while the caller works through
    // this batch wait for the next call.
    out.swap(g_local);
    return out;
}

ROOM_MESSAGE_STATE& GetRoomMessageState() { return g_roomMessageState; }

// Also discards queued messages that were not yet taken; the route stays set.
void ResetRoomMessageState()
{
    g_roomMessageState = ROOM_MESSAGE_STATE{};
    g_local.clear();
}

// Returns false for an unknown number, a short message or a side out of range, and stores nothing
// then. Extra bytes at the end are accepted.
bool HandleRoomMessages(const uint8_t* data, size_t length, int32_t senderSide)
{
    if (data == nullptr || length < 2) return false;
    const uint16_t number = bytes::LoadU16BE(data);
    ROOM_MESSAGE_STATE& s = g_roomMessageState;
    const auto fits = [length](size_t need) { return length >= need; };
    switch (number) {
    case kRoomMsgLoadedB: s.loadedMarkB = 1; return true;
    case kRoomMsgLoadedA: s.loadedMarkA = 1; return true;
    case kRoomMsgAfterBattle: s.afterBattle = 1; return true;
    case kRoomMsgEndMenuChoice:
        // The member here is the caller's senderSide, not a field of the message, and it is
        // checked because it indexes the table.
        if (!fits(8) || senderSide < 0 || senderSide >= int32_t(s.memberChoice.size())) return false;
        s.memberChoice[size_t(senderSide)] = Word(data + 4);
        return true;
    case kRoomMsgEndMenuDecision: {
        if (!fits(10)) return false;
        const int32_t side = Word(data + 2);
        // A side outside the member table is the sender's mistake: nothing is stored.
        if (side < 0 || side >= int32_t(s.memberChoice.size())) return false;
        s.memberChoice[size_t(side)] = Word(data + 6);
        return true;
    }
    case kRoomMsgSeries:
        if (!fits(30)) return false;
        s.seriesKind = Word(data + 2);
        for (size_t i = 0; i < kSeriesOrder.size(); ++i) s.series[kSeriesOrder[i]] = Word(data + 6 + 4 * i);
        return true;
    case kRoomMsgBattleWinner:
        if (!fits(4)) return false;
        // The signed 16-bit step restores negative values: -1 is sent as 0xFFFF and reads back as
        // -1, not 65535.
        s.winnerSide = int16_t(bytes::LoadU16BE(data + 2));
        return true;
    default: return false;
    }
}
