/*
 * Keeps the play order of a room as parallel arrays indexed by slot, where slots 0 and 1 are the
 * seats and the rest is the queue. Members enter at the end, and RotateOut is the central step: it
 * exchanges a seat with a queued member, and joining, leaving, sitting out and the end of a match
 * all go through it. Ready flags and win counters belong to the seats, so changes of the pairing
 * have to clear them. When both seats are ready a new serial is drawn for the pairing. Write and
 * Read carry the order between members in a block of fixed size.
 */
#include "network/room/roommatchorder.h"

#include <algorithm>

#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "network/match/matchsession.h"
#include "network/room/networkroom.h"

void CRoomMatchOrder::Reset()
{
    // The lost test and the serial source are left alone, so the callbacks installed by the room
    // survive a reset. Values for which 0 could be meaningful start at -1.
    member_.fill(kNoRoomMember);
    sitOut_ = {};
    status_ = {};
    count_ = 0;
    sitOutList_.fill(kNoRoomMember);
    sitOutCount_ = 0;
    ready_ = {};
    wins_ = {};
    serial_ = 0;
    history_ = {};
    ackBits_ = {};
    leaveSeat_ = {};
    readyWait_ = {};
    playerValue_ = {-1, -1};
    outcome_ = 0;
    standing_ = Standing::kNone;
    resultWord_ = 0;
    seriesPending_ = 1;
    seriesCount_ = 0;
    seriesSet_ = 0;
    rules_.fill(-1);
}

int32_t CRoomMatchOrder::OrderPosition(uint16_t member) const
{
    for (int32_t i = 0; i < count_; ++i)
        if (member_[size_t(i)] == member) return i;
    return -1;
}

int32_t CRoomMatchOrder::SitOutPosition(uint16_t member) const
{
    for (int32_t i = 0; i < sitOutCount_; ++i)
        if (sitOutList_[size_t(i)] == member) return i;
    return -1;
}

int32_t CRoomMatchOrder::PlayerSlot(uint16_t member) const
{
    const int32_t position = OrderPosition(member);
    return position == 0 || position == 1 ? position : -1;
}

void CRoomMatchOrder::SwapSlots(int32_t a, int32_t b)
{
    // The three arrays describe the same slot and must move together. Ready flags and win counters
    // stay behind because they belong to the seat.
    std::swap(member_[size_t(a)], member_[size_t(b)]);
    std::swap(sitOut_[size_t(a)], sitOut_[size_t(b)]);
    std::swap(status_[size_t(a)], status_[size_t(b)]);
}

void CRoomMatchOrder::TakeOut(int32_t slot)
{
    // The slot must be in use. With four members, taking out slot 1 moves slots 2 and 3 to 1 and 2
    // and empties slot 3.
    for (int32_t i = slot; i + 1 < count_; ++i) {
        member_[size_t(i)] = member_[size_t(i + 1)];
        sitOut_[size_t(i)] = sitOut_[size_t(i + 1)];
        status_[size_t(i)] = status_[size_t(i + 1)];
    }
    --count_;
    member_[size_t(count_)] = kNoRoomMember;
    sitOut_[size_t(count_)] = 0;
    status_[size_t(count_)] = kStatusNone;
}

void CRoomMatchOrder::Append(uint16_t member, uint8_t sitOut, uint8_t status)
{
    // A full table drops the member without a sign, so callers check first or free a slot
    // beforehand.
    if (count_ >= kRoomRows) return;
    member_[size_t(count_)] = member;
    sitOut_[size_t(count_)] = sitOut;
    status_[size_t(count_)] = status;
    ++count_;
}

void CRoomMatchOrder::RemoveFromSitOutList(uint16_t member)
{
    const int32_t position = SitOutPosition(member);
    if (position < 0) return;
    for (int32_t i = position; i + 1 < sitOutCount_; ++i) sitOutList_[size_t(i)] = sitOutList_[size_t(i + 1)];
    --sitOutCount_;
    sitOutList_[size_t(sitOutCount_)] = kNoRoomMember;
}

void CRoomMatchOrder::AddToPlayOrder(uint16_t member)
{
    if (count_ >= kRoomRows || OrderPosition(member) >= 0) return;
    // A member index can be used again, so bits acknowledged under it before must not count for
    // the newcomer.
    if (member < kRoomRows) ackBits_[member] = 0;
    Append(member, 0, kStatusPresent);
    FillPlayerSlots(count_ - 1);
    // A newcomer queues ahead of the members who sit out, behind those who wait to play.
    for (int32_t p = OrderPosition(member); p >= 3 && sitOut_[size_t(p - 1)]; --p) SwapSlots(p - 1, p);
}

bool CRoomMatchOrder::FillPlayerSlots(int32_t slot)
{
    // Someone willing to play who waits ahead of this slot means that the change at this slot
    // opens no new chance to fill a seat.
    if (slot > 2)
        for (int32_t i = 2; i < slot; ++i)
            if (!sitOut_[size_t(i)]) return false;
    for (int32_t k = 0; k < 2 && k < count_; ++k) {
        if (!sitOut_[size_t(k)]) continue;
        RotateOut(k);
        ready_ = {};
        // Only one seat is handled per call, and true does not promise a change: RotateOut may
        // have found nobody to bring in.
        return true;
    }
    return false;
}

void CRoomMatchOrder::RotateOut(int32_t k)
{
    if (k != 0 && k != 1) return;
    wins_[size_t(k)] = 0;
    int32_t replacement = -1;
    // The first willing member in the queue gets the seat. From A, B, C, D with C sitting out,
    // rotating slot 0 gives D, B, C, A.
    for (int32_t i = 2; i < count_; ++i)
        if (!sitOut_[size_t(i)]) {
            replacement = i;
            break;
        }
    // If a seated member is lost, the seat is filled even by someone who sits out. With only two
    // members, slot 0 takes over the member of slot 1.
    if (replacement < 0 && (IsLost(MemberAt(0)) || IsLost(MemberAt(1)))) {
        if (count_ > 2) replacement = 2;
        else if (k == 0) replacement = 1;
    }
    if (replacement >= 0 && replacement < count_ && replacement != k && k < count_) {
        const uint16_t former = member_[size_t(k)];
        const uint8_t formerMark = sitOut_[size_t(k)], formerStatus = status_[size_t(k)];
        const uint16_t next = member_[size_t(replacement)];
        const uint8_t nextMark = sitOut_[size_t(replacement)], nextStatus = status_[size_t(replacement)];
        // The replacement is taken out before the former player is appended, because Append
        // refuses when all nine slots are taken. Slot k does not shift, since the replacement
        // always stands behind it.
        TakeOut(replacement);
        member_[size_t(k)] = next;
        sitOut_[size_t(k)] = nextMark;
        status_[size_t(k)] = nextStatus;
        Append(former, formerMark, formerStatus);
    }
    // Reached even without an exchange, so the seat's ready flag and win counter are cleared in
    // either case.
    ready_[size_t(k)] = 0;
    // The screens' player panels play their opening again for the new pairing.
    if (GetRoomScreenHooks().restartPlayerPanels) GetRoomScreenHooks().restartPlayerPanels();
}

bool CRoomMatchOrder::RotatePlayers(int32_t side, int32_t winLimit)
{
    bool rotated = true;
    // No rotation while a series game count is set, nor without an outcome when only leave-seat
    // marks could decide.
    if (seriesPending_ == 0 || (outcome_ == 0 && side == -1)) {
        rotated = false;
    } else if (count_ <= 2) {
        // With nobody queued both players stay and only their counters start over; the answer is
        // still true.
        wins_ = {};
    } else {
        const uint16_t before0 = member_[0], before1 = member_[1];
        if (side == 0 || side == 1) {
            RotateOut(side);
        } else if (side == -1) {
            for (int32_t k = 0; k < 2; ++k)
                if (leaveSeat_[size_t(k)]) RotateOut(k);
        }
        if (winLimit > 0)
            for (int32_t k = 0; k < 2; ++k)
                if (wins_[size_t(k)] >= winLimit) RotateOut(k);
        if (member_[0] != before0 || member_[1] != before1) {
            // The last slot holds whoever left a seat most recently. That member returns to the
            // queue as willing to play.
            const int32_t last = count_ - 1;
            sitOut_[size_t(last)] = 0;
            RemoveFromSitOutList(member_[size_t(last)]);
            ready_ = {};
        }
    }
    outcome_ = 0;
    if (side == -1) ready_ = {};
    return rotated;
}

int32_t CRoomMatchOrder::RemoveFromPlayOrder(uint16_t member)
{
    int32_t position = OrderPosition(member);
    // Answers -2 for a member who is not in the order, -1 for one from the queue, otherwise the
    // seat that was left.
    if (position < 0) return -2;
    const int32_t playerSlot = position < 2 ? position : -1;
    if (playerSlot >= 0) {
        // Rotating first gives the seat to the next in the queue instead of letting everyone move
        // up. From A, B, C, removing A goes through C, B, A to C, B. The member's position has
        // changed by then and is looked up again.
        RotateOut(playerSlot);
        position = OrderPosition(member);
    }
    TakeOut(position);
    RemoveFromSitOutList(member);
    if (playerSlot >= 0 && count_ <= 1) {
        ready_ = {};
        wins_ = {};
    }
    return playerSlot;
}

void CRoomMatchOrder::ToggleSitOut(uint16_t member)
{
    int32_t position = OrderPosition(member);
    if (position < 0) return;
    const bool wasPlayer = position < 2;
    // Setting the mark does not move anybody: a player who asks to sit out keeps the seat until a
    // later step rotates it.
    sitOut_[size_t(position)] ^= 1;
    if (sitOut_[size_t(position)]) {
        if (SitOutPosition(member) < 0 && sitOutCount_ < kRoomRows) sitOutList_[size_t(sitOutCount_++)] = member;
    } else {
        RemoveFromSitOutList(member);
        FillPlayerSlots(position);
        // Back from sitting out: the member waits at the end of the queue.
        position = OrderPosition(member);
        // Swapping step by step keeps the order of those who are passed: from A, B, C, D a
        // returning C gives A, B, D, C. A member who was just seated is not moved.
        if (position >= 2)
            for (; position + 1 < count_; ++position) SwapSlots(position, position + 1);
    }
    // Either way the pairing or the willingness of a player has changed, so both must confirm
    // again.
    if (wasPlayer || PlayerSlot(member) >= 0) ready_ = {};
}

bool CRoomMatchOrder::SetPlayerReady(uint16_t member, bool on)
{
    const int32_t k = PlayerSlot(member);
    // Once both are ready neither can withdraw here, because the serial for the pairing has
    // already been drawn. False means that nothing changed.
    if (k < 0 || AllReady() || (ready_[size_t(k)] != 0) == on) return false;
    ready_[size_t(k)] = on ? 1 : 0;
    if (AllReady()) DrawSerial();
    return true;
}

void CRoomMatchOrder::DrawSerial()
{
    // The old serial enters the history before the draw, so the new one differs from it as well.
    for (int32_t i = kSerialHistory - 1; i > 0; --i) history_[size_t(i)] = history_[size_t(i - 1)];
    history_[0] = serial_;
    uint32_t serial = (drawSerial_ ? drawSerial_() : uint32_t(MatchSessionRandom().Next())) & 0x7FFFFFFFu;
    // Zero is the value after a reset, so it is never given to a pairing.
    if (serial == 0) serial = 1;
    // A pairing's serial must differ from the recent ones, so that a member's cached entry pages
    // of an earlier pairing are never taken for this one.
    for (int32_t tries = 0; tries < 17 && std::find(history_.begin(), history_.end(), serial) != history_.end(); ++tries) {
        ++serial;
        if (serial == 0) serial = 1;
    }
    serial_ = serial;
}

void CRoomMatchOrder::ClearSitOutMarks()
{
    sitOut_ = {};
    sitOutList_.fill(kNoRoomMember);
    sitOutCount_ = 0;
}

void CRoomMatchOrder::SwapPlayerSlots()
{
    std::swap(member_[0], member_[1]);
    std::swap(status_[0], status_[1]);
    // Win counters and ready waits follow the members to the other side, while both ready flags
    // are cleared.
    std::swap(wins_[0], wins_[1]);
    std::swap(readyWait_[0], readyWait_[1]);
    ready_ = {};
}

void CRoomMatchOrder::SetSlotStatus(uint16_t member, bool playing, bool away, bool awayToEntry)
{
    const int32_t position = OrderPosition(member);
    if (position < 0) return;
    uint8_t status = kStatusPresent;
    // Being away outranks playing, and away in the entry outranks both: playing and away together
    // give kStatusAway.
    if (awayToEntry) status = kStatusAwayEntry;
    else if (away) status = kStatusAway;
    else if (playing) status = position < 2 ? kStatusPlayer : kStatusQueued;
    status_[size_t(position)] = status;
}

bool CRoomMatchOrder::HasPlayers() const
{
    // The scan may run past count_ because TakeOut sets each freed slot to kStatusNone.
    for (uint8_t status : status_)
        if (status == kStatusPlayer || status == kStatusQueued) return true;
    return false;
}

void CRoomMatchOrder::Write(bytes::ByteWriter& out) const
{
    out.u32be(serial_);
    for (size_t k = 0; k < 2; ++k) {
        out.u8(ready_[k]);
        out.u8(wins_[k]);
    }
    out.u8(uint8_t(count_));
    out.u8(uint8_t(sitOutCount_));
    // All nine rows are written whatever the count, so the block always has kSerialisedBytes, 4 +
    // 4 + 2 + 54 = 64. Read expects the same sequence, so both must change together.
    for (size_t i = 0; i < size_t(kRoomRows); ++i) {
        out.u16be(member_[i]);
        out.u8(sitOut_[i]);
        out.u8(status_[i]);
        out.u16be(sitOutList_[i]);
    }
}

bool CRoomMatchOrder::Read(bytes::ByteReader& in)
{
    if (!in.has(kSerialisedBytes)) return false;
    // Everything goes into a temporary first, so a refused block leaves this order as it was,
    // although the reader has moved on.
    CRoomMatchOrder read;
    read.serial_ = in.u32be();
    for (size_t k = 0; k < 2; ++k) {
        read.ready_[k] = in.u8();
        read.wins_[k] = in.u8();
    }
    read.count_ = in.u8();
    read.sitOutCount_ = in.u8();
    if (read.count_ > kRoomRows || read.sitOutCount_ > kRoomRows) return false;
    for (size_t i = 0; i < size_t(kRoomRows); ++i) {
        read.member_[i] = in.u16be();
        read.sitOut_[i] = in.u8();
        read.status_[i] = in.u8();
        read.sitOutList_[i] = in.u16be();
        // The indexes pick rows of nine-entry tables on every member: one beyond is a broken list.
        if ((read.member_[i] >= kRoomRows && read.member_[i] != kNoRoomMember) ||
            (read.sitOutList_[i] >= kRoomRows && read.sitOutList_[i] != kNoRoomMember))
            return false;
    }
    // Only the carried fields are taken over; the serial history, acknowledgement bits, ready
    // waits and callbacks keep their local values.
    serial_ = read.serial_;
    ready_ = read.ready_;
    wins_ = read.wins_;
    count_ = read.count_;
    sitOutCount_ = read.sitOutCount_;
    member_ = read.member_;
    sitOut_ = read.sitOut_;
    status_ = read.status_;
    sitOutList_ = read.sitOutList_;
    return true;
}
