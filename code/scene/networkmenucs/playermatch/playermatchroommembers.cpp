/*
 * Turns a plain snapshot of the room into the tables the room screens draw. One builder fills the
 * nine member rows, the other the two fighter seats, their blinking and the local fighter's line
 * to the opponent; they write separate fields of the record, so neither needs the other to run
 * first. Rows and fighters are made afresh on each call, while the blink entries and the opponent
 * tracker carry over between calls. Seat members pass through SnapshotSeatMember before they index
 * the member array.
 */
#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"

#include <algorithm>

#include "network/room/roommatchorder.h"
#include "network/transport/connectionclass.h"

namespace {

// One above the best line grade of 5, so the local member's row can be told from a measured line.
constexpr int32_t kLocalGrade = 6;

// The seat's member when it names a valid row, else none.
uint16_t SnapshotSeatMember(const RoomMemberSnapshot& room, int32_t seat)
{
    if (seat < 0 || seat >= kRoomMemberRows) return kEmptySeat;
    const uint16_t member = room.seats[size_t(seat)].member;
    // The empty mark 0xFFFF also fails the range test, so callers compare with kEmptySeat alone
    // and may then index members directly.
    return RoomMemberSnapshot::ValidMember(member) ? member : kEmptySeat;
}

int32_t MemberGrade(const RoomMemberSnapshot& room, uint16_t index)
{
    // The local member has no line to itself and is settled before the session fields are looked
    // at.
    if (index == room.localIndex) return kLocalGrade;
    const RoomMemberSnapshot::Member& m = room.members[index];
    return m.sessionCurrent && m.lineUp ? RoomLineGrade(m.lineValue) : 0;
}

// Expects a seat from 0 to 8 and an index already validated, since both are used unchecked. Fields
// that depend on the session are blanked when it isn't current, so a stale account or line value
// isn't drawn.
void FillMemberEntry(const RoomMemberSnapshot& room, int32_t seat, uint16_t index, RoomMemberEntry& e)
{
    const RoomMemberSnapshot::Member& m = room.members[index];
    const RoomMemberSnapshot::Seat& s = room.seats[size_t(seat)];
    e.memberIndex = index;
    e.kind = RoomMemberEntry::kMember;
    e.flagByte = m.flagByte;
    e.value = m.value;
    e.accountId = m.sessionCurrent ? m.accountId : 0;
    e.highlight = m.inUse ? m.highlight : 0;
    e.local = index == room.localIndex ? 1 : 0;
    e.seatCode = GetSeatStateCode(s);
    e.grade = MemberGrade(room, index);
    // Values below 1 become -1, the mark for no measurement, although the grade above is still
    // worked out from the raw value.
    e.lineValue = m.sessionCurrent && m.lineUp && m.lineValue >= 1 ? m.lineValue : -1;
    e.marker = s.marker != 0 ? 1 : 0;
    e.secondWord = m.words[1];
    e.charaValid = m.recordValid;
    e.chara = m.chara;
    e.charaNo = m.charaNo;
    // Local member first, then the rank value of a member whose line is up, else 0.
    e.secondGrade = index == room.localIndex ? kLocalGrade : m.sessionCurrent && m.lineUp ? m.rankValue : 0;
    e.sharedFlag = room.sharedFlag;
    e.joinTime = m.joinTime;
    e.name = m.name;
}

}  // namespace

CPlayerMatchSessionRecord& GetPlayerMatchSessionRecord()
{
    static CPlayerMatchSessionRecord record;
    return record;
}

int32_t GetSeatStateCode(const RoomMemberSnapshot::Seat& seat)
{
    // The returned code picks the first icon of the member row's icon pair.
    switch (seat.state) {
    // The marker changes the code for this status only; the others ignore it.
    case CRoomMatchOrder::kStatusPresent: return seat.marker != 0 ? 5 : 3;
    case CRoomMatchOrder::kStatusPlayer: return 1;
    case CRoomMatchOrder::kStatusQueued: return 4;
    case CRoomMatchOrder::kStatusAway: return 6;
    case CRoomMatchOrder::kStatusAwayEntry: return 7;
    default: return 0;
    }
}

int32_t RoomLineGrade(int32_t lineValue)
{
    // Whole division groups the values in steps of 20: 119 passes 5 on, 120 passes 6.
    return GetConnectionClass(lineValue / 20);
}

// Rows follow seat order, and rows without a member borrow an index no earlier row has used. With
// limit 4 and seats held by members 2 and 0, the rows get 2, 0, then 1 and 3 as free rows; rows 4
// to 8 lie beyond the limit and carry their own number.
void BuildRoomMemberConnectionTable(const RoomMemberSnapshot& room, CPlayerMatchSessionRecord& record)
{
    std::array<bool, kRoomMemberRows> used{};
    const auto lowestUnused = [&used] {
        for (int32_t i = 0; i < kRoomMemberRows; ++i)
            if (!used[size_t(i)]) return i;
        // Not reached from the loop below: each row marks at most one index, so at most eight of
        // nine are taken at any call.
        return 0;
    };
    const int32_t limit = std::clamp(room.memberLimit, 0, kRoomMemberRows);
    const int32_t count = std::clamp(room.seatCount, 0, kRoomMemberRows);
    std::array<RoomMemberEntry, kRoomMemberRows> rows;
    for (int32_t i = 0; i < kRoomMemberRows; ++i) {
        RoomMemberEntry& e = rows[size_t(i)];
        // The limit wins over the seat: a row past it is marked beyond the limit even if a member
        // sits there.
        if (i >= limit) {
            e.kind = RoomMemberEntry::kBeyondLimit;
            e.memberIndex = i;
            continue;
        }
        if (i < count) {
            const uint16_t member = SnapshotSeatMember(room, i);
            if (member == kEmptySeat) {
                e.kind = RoomMemberEntry::kEmptySeat;
                e.memberIndex = lowestUnused();
                used[size_t(e.memberIndex)] = true;
                continue;
            }
            FillMemberEntry(room, i, member, e);
            used[member] = true;
            continue;
        }
        e.kind = RoomMemberEntry::kFree;
        e.memberIndex = lowestUnused();
        used[size_t(e.memberIndex)] = true;
    }
    // Replaced as a whole, so nothing from an earlier occupant stays in a row.
    record.members = rows;
    record.entryCount = kRoomMemberRows;
    record.seatCount = count;
}

// Moves the value up and down between 0 and 255, clamping at both ends before turning. Mode 2
// climbs 20, 40 up to 240, then 255 on the thirteenth step and 235 after it; mode 1 needs 51 steps
// each way.
void StepFighterBlink(RoomBlinkEntry& blink, int32_t mode)
{
    blink.mode = mode;
    const int32_t step = mode == 1 ? 5 : mode == 2 ? 20 : 0;
    if (step == 0) {
        blink.value = 0;
        blink.rising = true;
        return;
    }
    blink.value += blink.rising ? step : -step;
    if (blink.value >= 255) {
        blink.value = 255;
        blink.rising = false;
    } else if (blink.value <= 0) {
        blink.value = 0;
        blink.rising = true;
    }
}

void BuildFighterConnectionInfo(const RoomMemberSnapshot& room, RoomOpponentTracker& tracker, RoomProbeLink& probes,
                                CPlayerMatchSessionRecord& record)
{
    // While the fighters are still being settled they show no ready state yet.
    const bool settling = IsRoomAfterMatchState(room.roomState);
    for (int32_t seat = 0; seat < 2; ++seat) {
        RoomFighterEntry& f = record.fighters[size_t(seat)];
        RoomBlinkEntry& blink = record.blinks[size_t(seat)];
        // The fighter is cleared but the blink entry isn't, because its value and direction must
        // continue from the last call.
        f = RoomFighterEntry{};
        const uint16_t member = seat < room.seatCount ? SnapshotSeatMember(room, seat) : kEmptySeat;
        // A seated member who is also on the waiting list is treated as absent; the cleared entry
        // already says kAbsent.
        if (member == kEmptySeat || room.members[member].waiting >= 0) {
            StepFighterBlink(blink, 0);
            blink.valid = 1;
            continue;
        }
        const RoomMemberSnapshot::Member& m = room.members[member];
        f.memberIndex = member;
        f.presence = RoomFighterEntry::kFights;
        f.flagByte = m.flagByte;
        f.value = m.value;
        f.accountId = m.sessionCurrent ? m.accountId : 0;
        f.highlight = m.highlight;
        f.ready = settling ? 2 : room.ready[size_t(seat)] ? 1 : 0;
        f.local = member == room.localIndex ? 1 : 0;
        // An alert outside 0 to 2 is pulled to the nearest mode, so 5 blinks fast and -1 rests.
        StepFighterBlink(blink, std::clamp(m.alert, 0, 2));
        blink.valid = 1;
        f.blink = blink.value;
    }
    record.blinksSet = 1;
    // Cleared before the early returns below, which thus leave the line marked invalid.
    record.opponent = RoomOpponentLine{};

    const uint16_t first = room.seatCount > 0 ? SnapshotSeatMember(room, 0) : kEmptySeat;
    const uint16_t second = room.seatCount > 1 ? SnapshotSeatMember(room, 1) : kEmptySeat;
    const bool localFirst = first != kEmptySeat && first == room.localIndex;
    const bool localSecond = second != kEmptySeat && second == room.localIndex;
    // There is an opponent only when the local member holds one of the two fighter seats; a
    // spectator gets none.
    const uint16_t opponent = localFirst ? second : localSecond ? first : kEmptySeat;
    if (room.roomState != RoomState::kInRoom || opponent == kEmptySeat || !room.members[opponent].sessionCurrent) {
        tracker.serial = 0;
        return;
    }
    if (room.opponentSerial != tracker.serial) {
        probes.ResetProbes();
        tracker.serial = room.opponentSerial;
    }
    probes.SendProbe(opponent);
    const std::array<int32_t, 3> trips = probes.ReadRoundTrips();
    const RoomMemberSnapshot::Member& o = room.members[opponent];
    // Checked after the probe is sent, so a waiting opponent is still probed but no line is shown.
    if (o.waiting >= 0) return;
    record.opponent.valid = 1;
    // A line that is down grades 0, yet the record stays valid and the round trips are still
    // passed on.
    record.opponent.grade = o.lineUp ? RoomLineGrade(o.lineValue) : 0;
    record.opponent.roundTrips = trips;
    record.opponent.ownSeatFirst = localFirst ? 1 : 0;
    record.opponent.rankValue = o.rankValue;
}
