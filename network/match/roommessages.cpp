/*
 * Packs the room's messages into byte buffers and unpacks received ones into the shared RoomState.
 * The encoders build on one helper that stamps the message number, then store their fields at
 * fixed offsets; HandleRoomMessages reads the same offsets back. Before it writes state, a
 * message's case checks the sender's role and, where there is a payload, the length, so a refused
 * message leaves the room as it was. Most results are left as flags and values in RoomState; only
 * the ready notices are passed straight on, to OnRoomReadyMessage.
 */
#include "network/match/roommessages.h"

#include "base/bytestream.h"
#include "network/match/peerhandshake.h"
#include "network/match/room.h"

namespace {

// The length must be at least 2 to hold the number. The buffer starts zeroed, so bytes an encoder
// doesn't write go out as 0.
RoomMessage Start(uint16_t number, size_t length)
{
    RoomMessage m(length, 0);
    bytes::StoreU16BE(m.data(), number);
    return m;
}

int32_t Word(const uint8_t* p) { return int32_t(bytes::LoadU32BE(p)); }

// Swaps words 1 and 2 and leaves the others in place. The swap is its own inverse, so the encoder
// and the receiver can share this table: {10, 11, 12, 13, 14, 15} travels as 10, 12, 11, 13, 14,
// 15 and is stored back as it was. A replacement order that isn't its own inverse would need a
// second table for reading.
constexpr std::array<size_t, 6> kSeriesOrder{0, 2, 1, 3, 4, 5};

}  // namespace

RoomMessage EncodeEndMenuChoice(int32_t id)
{
    RoomMessage m = Start(kRoomMsgEndMenuChoice, 8);
    // The id sits at offset 4, not 2; bytes 2 and 3 stay zero, and the receiver skips them.
    bytes::StoreU32BE(m.data() + 4, uint32_t(id));
    return m;
}

RoomMessage EncodeSeriesRecord(int32_t kind, const std::array<int32_t, 6>& series)
{
    RoomMessage m = Start(kRoomMsgSeries, 30);
    bytes::StoreU32BE(m.data() + 2, uint32_t(kind));
    for (size_t i = 0; i < kSeriesOrder.size(); ++i) bytes::StoreU32BE(m.data() + 6 + 4 * i, uint32_t(series[kSeriesOrder[i]]));
    return m;
}

RoomMessage EncodeBattleWinner(int32_t winnerSide)
{
    RoomMessage m = Start(kRoomMsgBattleWinner, 4);
    // Only the low 16 bits travel: -1 goes out as 0xFFFF, which the receiver's int16_t cast turns
    // back into -1.
    bytes::StoreU16BE(m.data() + 2, uint16_t(winnerSide));
    return m;
}

RoomMessage EncodeAfterBattle() { return Start(kRoomMsgAfterBattle, 2); }
RoomMessage EncodeVersusEntered() { return Start(kRoomMsgVersusEntered, 2); }

RoomMessage EncodeEndMenuDecision(int32_t memberSide, int32_t id)
{
    RoomMessage m = Start(kRoomMsgEndMenuDecision, 10);
    bytes::StoreU32BE(m.data() + 2, uint32_t(memberSide));
    bytes::StoreU32BE(m.data() + 6, uint32_t(id));
    return m;
}

RoomMessage EncodeLoadedMark(uint16_t number) { return Start(number, 2); }

int32_t SeriesKindForDecision(int32_t decision) { return decision == 1 ? 2 : decision == 2 ? 3 : 1; }

RoomMessage EncodeChoiceTable(const std::array<int32_t, 2>& choices)
{
    RoomMessage m = Start(kRoomMsgChoiceTable, 10);
    bytes::StoreU32BE(m.data() + 2, uint32_t(choices[0]));
    bytes::StoreU32BE(m.data() + 6, uint32_t(choices[1]));
    return m;
}

RoomMessage EncodeSeriesCount(uint32_t count)
{
    RoomMessage m = Start(kRoomMsgSeriesCount, 6);
    bytes::StoreU32BE(m.data() + 2, count);
    return m;
}

RoomMessage EncodeResultProcessed() { return Start(kRoomMsgResultProcessed, 2); }

bool HandleRoomMessages(const uint8_t* data, size_t length, int32_t sender)
{
    // The number itself takes two bytes, so this must come before the load below.
    if (data == nullptr || length < 2) return false;
    const uint16_t number = bytes::LoadU16BE(data);
    RoomState& s = GetRoomState();
    const auto fits = [length](size_t need) { return length >= need; };
    const bool toOwner = IsRoomOwner();
    // A negative sender is never taken for the owner, whatever ownerIndex holds.
    const bool fromOwner = sender >= 0 && sender == s.ownerIndex;
    const int32_t senderPosition = RoomFighterPosition(sender);
    switch (number) {
    // The end-of-load marks come from the other fighter only.
    case kRoomMsgLoadedB:
        if (senderPosition != 1) return false;
        s.loadedMarkB = 1;
        return true;
    case kRoomMsgLoadedA:
        if (senderPosition != 0) return false;
        s.loadedMarkA = 1;
        return true;
    // The versus screen's ready notices come from a fighter other than this member and name the
    // sender's own position.
    case kRoomMsgReady1:
    case kRoomMsgReady2: {
        if (!fits(4) || senderPosition < 0 || sender == s.localIndex) return false;
        // The length check above has to run first, since this reads bytes 2 and 3.
        const uint16_t position = bytes::LoadU16BE(data + 2);
        if (position != uint16_t(senderPosition)) return false;
        OnRoomReadyMessage(number == kRoomMsgReady1 ? 1 : 2, position);
        return true;
    }
    // For the owner: a fighter's choice, a fighter's decision, the first fighter's result and a
    // member's request to count the battle.
    case kRoomMsgEndMenuChoice:
        if (!fits(8) || !toOwner || senderPosition < 0) return false;
        s.memberChoice[size_t(senderPosition)] = Word(data + 4);
        s.choicesChanged = 1;
        return true;
    case kRoomMsgEndMenuDecision: {
        if (!fits(10) || !toOwner) return false;
        const int32_t side = Word(data + 2);
        // A fighter decides for its own position only.
        if (side < 0 || side > 1 || side != senderPosition) return false;
        // Writes the same entry as an end-menu choice does, so a later decision replaces the
        // earlier choice.
        s.memberChoice[size_t(side)] = Word(data + 6);
        s.choicesChanged = 1;
        return true;
    }
    case kRoomMsgBattleWinner:
        if (!fits(4) || !toOwner || senderPosition != 0) return false;
        s.winnerSide = int16_t(bytes::LoadU16BE(data + 2));
        // Reduces the side to three values: 0 stays 0, a negative side gives -1 and a positive one
        // gives 1.
        s.gameResult = s.winnerSide == 0 ? 0 : s.winnerSide < 0 ? -1 : 1;
        s.resultReceived = 1;
        return true;
    case kRoomMsgAfterBattle:
        if (!toOwner || RoomFighterPosition(sender) < 0) return false;
        s.resultPending = 1;
        // Keeps the member index, not the fighter position.
        s.resultRequester = sender;
        return true;
    // From the owner: the choice table, the series count, the series record and the answer to a
    // process request.
    case kRoomMsgChoiceTable:
        if (!fits(10) || !fromOwner) return false;
        // Replaces both entries at once and, unlike the owner's cases, leaves choicesChanged
        // alone.
        s.memberChoice = {Word(data + 2), Word(data + 6)};
        return true;
    case kRoomMsgSeriesCount:
        if (!fits(6) || !fromOwner) return false;
        s.seriesGameCount = bytes::LoadU32BE(data + 2);
        s.seriesCountArrived = 1;
        return true;
    case kRoomMsgSeries:
        if (!fits(30) || !fromOwner) return false;
        s.seriesKind = Word(data + 2);
        // Word i of the message belongs to series[kSeriesOrder[i]], so the second word received
        // lands in series[2].
        for (size_t i = 0; i < kSeriesOrder.size(); ++i) s.series[kSeriesOrder[i]] = Word(data + 6 + 4 * i);
        return true;
    case kRoomMsgResultProcessed:
        if (!fromOwner) return false;
        s.resultWait = 0;
        return true;
    default: return false;
    }
}
