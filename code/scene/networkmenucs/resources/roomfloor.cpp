/*
 * Keeps the picture of a player match room: members who stand on seats or queue, and the fighters
 * on places 0 and 1. SetMember fills a row and, for those two places, a fighter; MoveMember starts
 * walks; Step advances everything by a frame and Draw orders the members by height. Requests for a
 * fighter that is not there yet wait in pending_ until the place is filled. The arrival flashes
 * depend on notes taken when row 0 is set, so a pass over the rows has to begin with row 0.
 */
#include "code/scene/networkmenucs/resources/roomfloor.h"

#include <algorithm>
#include <cstdio>

#include "code/scene/networkmenucs/resources/netmenuresource.h"

namespace {

// The member at position j of the draw order gets layer 53 + j, so the layers above 53 belong to
// the members as well.
constexpr int32_t kMemberLayer = 53;
constexpr int32_t kFighterLayer = 41;
constexpr int32_t kLeaveEffectLayer = 45;
// The arrival and leave flashes come from the menu's main animations, the ready flash from the
// window animations.
constexpr int32_t kFlashSlot = 1;
constexpr int32_t kReadyFlashSlot = 4;

CPaniData* FloorAnimationData(int32_t slot)
{
    return &GetNetworkMenuResourceData().animations[size_t(slot)].data;
}

bool ValidFloorRow(int32_t row)
{
    return row >= 0 && row < kRoomFloorMembers;
}
bool IsFighterPlace(int32_t place)
{
    return place == 0 || place == 1;
}

// Numbers a peer sent that the floor cannot place are dropped and logged once each.
bool RefuseFloorValue(const char* what, int32_t value)
{
    std::fprintf(stderr, "room floor: %s %d ignored\n", what, value);
    return false;
}

}  // namespace

RoomFloorPoint RoomSeatPosition(int32_t seat)
{
    if (seat < 0 || seat >= kRoomFloorSeats) return RoomFloorPoint{};
    return RoomFloorPoint{kRoomMemberPoints[size_t(seat)].x, kRoomMemberPoints[size_t(seat)].y};
}

RoomFloorPoint RoomQueuePosition(int32_t queue)
{
    // The queue stands from the last seat backwards: position 0 is seat 10, position 1 is seat 9
    // and position 8 is seat 2.
    return queue >= 0 && queue < kRoomFloorMembers ? RoomSeatPosition(10 - queue) : RoomFloorPoint{};
}

RoomFloorPoint RoomFighterPlacePoint(int32_t place)
{
    if (!IsFighterPlace(place)) return RoomFloorPoint{};
    return RoomFloorPoint{kRoomFloorCharacterPoints[size_t(place)].x, kRoomFloorCharacterPoints[size_t(place)].y};
}

void CRoomFloorMember::Reset()
{
    state = kNone;
    loaded = false;
    facing = 0;
    place = row = queue = seat = -1;
    ready = false;
    panel.Clear();
    walker.Reset();
    readyEffect.Release();
    statusPanel.Clear();
}

void CPlayerMatchRoomFloor::Reset()
{
    for (CRoomFloorMember& m : members_) m.Reset();
    // A full reset drops the running leave flashes and starts none, unlike ResetMember.
    for (CNetworkMenuEffect& flash : leaveEffects_) flash.Release();
    for (int32_t p = 0; p < 2; ++p) ResetFighterPlace(p);
    shown_.fill(false);
    frontRowsEmpty_ = false;
    resume_ = false;
}

void CPlayerMatchRoomFloor::ResetFighterPlace(int32_t place)
{
    if (!IsFighterPlace(place)) return;
    pending_[size_t(place)] = 0;
    fighters_[size_t(place)].Reset();
    fighterValues_[size_t(place)] = 0;
}

void CPlayerMatchRoomFloor::ResetMember(int32_t row, int32_t place)
{
    // The fighter place is cleared before the row is checked, so a bad row still empties a valid
    // place, and place -1 leaves both fighters alone.
    ResetFighterPlace(place);
    if (!ValidFloorRow(row)) return;
    CRoomFloorMember& m = members_[size_t(row)];
    // The flash takes the walker's current point, so it has to start before the reset below wipes
    // that point. A row that was not loaded leaves without a flash.
    if (m.loaded)
        leaveEffects_[size_t(row)].LoadOut(FloorAnimationData(kFlashSlot), int32_t(m.walker.x), int32_t(m.walker.y));
    m.Reset();
}

void CPlayerMatchRoomFloor::PerformRequest(CRoomFloorCharacter& f, int32_t request)
{
    switch (request) {
    case 1: f.Stand(); return;
    case 2: f.Motion1(); return;
    case 3: f.Motion2(); return;
    case 4: f.Motion3(); return;
    default: return;
    }
}

void CPlayerMatchRoomFloor::RequestFighter(int32_t place, int32_t request)
{
    if (!IsFighterPlace(place)) return;
    CRoomFloorCharacter& f = fighters_[size_t(place)];
    if (!f.active) {
        // There is one waiting request for each place and a newer one overwrites it: 3 followed by
        // 2 leaves 2. Zero means that nothing waits.
        pending_[size_t(place)] = request;
        return;
    }
    PerformRequest(f, request);
}

bool CPlayerMatchRoomFloor::ApplyPendingFighterRequest(int32_t place)
{
    if (!IsFighterPlace(place) || pending_[size_t(place)] == 0) return false;
    const int32_t request = pending_[size_t(place)];
    // The request is taken off before the fighter is looked at, so it is used up even when the
    // place turns out to be empty.
    pending_[size_t(place)] = 0;
    CRoomFloorCharacter& f = fighters_[size_t(place)];
    if (!f.active) return false;
    PerformRequest(f, request);
    return true;
}

bool CPlayerMatchRoomFloor::IsFighterReady(int32_t place, int32_t state) const
{
    if (!IsFighterPlace(place)) return false;
    const CRoomFloorCharacter& f = fighters_[size_t(place)];
    return f.active && f.motionState == state;
}

void CPlayerMatchRoomFloor::StartWalk(CRoomFloorMember& m, RoomFloorPoint to)
{
    m.walker.MoveTo(to.x, to.y);
}

void CPlayerMatchRoomFloor::SetMember(bool fadingIn, int32_t chara, int32_t value, uint8_t avatarKind, bool queueFlag,
                                      const CNetworkCharaRecord& record, int32_t row, int32_t place, int32_t queue,
                                      int32_t seat)
{
    if (fadingIn) return;
    // Every number is checked before the floor changes, so a refused call leaves it as it was.
    // Queue, place and character may be -1 for none; the row and the seat must be real, because
    // they index arrays.
    if (!ValidFloorRow(row)) {
        RefuseFloorValue("member row", row);
        return;
    }
    if (seat < 0 || seat >= kRoomFloorSeats) {
        RefuseFloorValue("seat", seat);
        return;
    }
    if (queue < -1 || queue >= kRoomFloorMembers) {
        RefuseFloorValue("queue position", queue);
        return;
    }
    if (place < -1 || place >= kRoomFloorMembers) {
        RefuseFloorValue("place", place);
        return;
    }
    if (chara < -1 || chara >= kCharaLimit) {
        RefuseFloorValue("character", chara);
        return;
    }
    // Noted before row 0 itself is filled below, and kept for the remaining rows of the pass.
    // Taken any later, row 0 would already count as loaded.
    if (row == 0) frontRowsEmpty_ = !resume_ && !members_[0].loaded && !members_[1].loaded;

    if (IsFighterPlace(place)) {
        CRoomFloorCharacter& f = fighters_[size_t(place)];
        // Repeated calls with the same character and value leave a standing fighter alone.
        if (!f.active || f.character.charaNo != chara || fighterValues_[size_t(place)] != value) {
            // Filled at its place, walking on the spot until a request says otherwise.
            f.Set(chara, queueFlag, record, row, place);
            fighterValues_[size_t(place)] = value;
            // This has to follow the filling: on an inactive fighter the waiting request would be
            // dropped.
            if (pending_[size_t(place)] != 0) ApplyPendingFighterRequest(place);
        }
    }

    CRoomFloorMember& m = members_[size_t(row)];
    // A row is rebuilt only when it is empty or its character changed. Otherwise just the place is
    // taken over at the end; a new seat or queue position is the work of MoveMember.
    if (!m.loaded || m.panel.icon != chara) {
        m.Reset();
        m.loaded = true;
        if (chara != -1) m.panel.Set(chara, avatarKind != 0);
        m.row = row;
        m.queue = queue;
        m.place = place;
        m.seat = seat;
        // A new member is put straight on its point without walking. A queue flag with position -1
        // falls through to the seat.
        if (queueFlag && queue >= 0) {
            const RoomFloorPoint at = RoomQueuePosition(queue);
            m.walker.SetPosition(at.x, at.y);
            m.facing = 0;
            m.state = CRoomFloorMember::kQueued;
        } else {
            const RoomFloorPoint at = RoomSeatPosition(seat);
            m.walker.SetPosition(at.x, at.y);
            m.state = CRoomFloorMember::kOnSeat;
        }
        // When rows 0 and 1 were both empty at the start of the pass, the avatar kind decides on
        // the flash; otherwise a row flashes if it was not noted as shown. The flash appears at
        // the seat, even for a member who queues.
        if (frontRowsEmpty_ ? avatarKind != 0 : !shown_[size_t(row)]) {
            const RoomFloorPoint at = RoomSeatPosition(seat);
            m.panel.entrance.LoadIn(FloorAnimationData(kFlashSlot), at.x, at.y);
        }
    }
    if (row == 0) {
        // Renewed after row 0's own flash test, so the later rows are judged by what stood there
        // when the pass began. With resume_ they all count as shown and get no flash, for this one
        // pass.
        for (int32_t i = 0; i < kRoomFloorMembers; ++i) shown_[size_t(i)] = resume_ || members_[size_t(i)].loaded;
        resume_ = false;
    }
    if (m.loaded && m.place != place) m.place = place;
}

void CPlayerMatchRoomFloor::MoveMember(int32_t row, int32_t place, int32_t queue, int32_t seat, bool queueFlag)
{
    if (!ValidFloorRow(row) || seat < 0 || seat >= kRoomFloorSeats || queue < -1 || queue >= kRoomFloorMembers) {
        RefuseFloorValue("move of row", row);
        return;
    }
    if (IsFighterPlace(place)) {
        CRoomFloorCharacter& f = fighters_[size_t(place)];
        if (queueFlag) f.SetIdle(row);
        else f.SetActive(row, place);
    }
    CRoomFloorMember& m = members_[size_t(row)];
    if (queueFlag) {
        // Only a changed target starts a walk, here and for the seat below, so the same move may
        // be repeated without starting the walk again.
        if (queue >= 0 && !(m.state == CRoomFloorMember::kQueued && m.queue == queue)) {
            m.queue = queue;
            StartWalk(m, RoomQueuePosition(queue));
            m.state = CRoomFloorMember::kQueued;
        }
    } else if (!(m.state == CRoomFloorMember::kOnSeat && m.seat == seat)) {
        m.seat = seat;
        StartWalk(m, RoomSeatPosition(seat));
        m.state = CRoomFloorMember::kOnSeat;
    }
}

void CPlayerMatchRoomFloor::SetReady(int32_t row, int32_t place, bool ready)
{
    if (!ValidFloorRow(row) || !IsFighterPlace(place)) return;
    CRoomFloorMember& m = members_[size_t(row)];
    m.ready = ready;
    // The flash is loaded once for each side: a repeated ready does not restart it, but a change
    // of place loads it anew.
    if (ready && (!m.readyEffect.loaded || m.readyEffect.side != place))
        m.readyEffect.Load(FloorAnimationData(kReadyFlashSlot), place);
}

void CPlayerMatchRoomFloor::Step(const std::array<bool, kRoomFloorMembers>& readyFlags, const CRoomSideEntries& room)
{
    for (CRoomFloorCharacter& f : fighters_) f.Update(room);
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) {
        CRoomFloorMember& m = members_[size_t(i)];
        m.panel.Update(readyFlags[size_t(i)]);
        m.statusPanel.Update(m.place, room);
        // Stepped before the state test below, because the member who left this flash has been
        // reset to kNone and the loop would skip it.
        if (leaveEffects_[size_t(i)].active) leaveEffects_[size_t(i)].Update();
        if (m.state != CRoomFloorMember::kOnSeat && m.state != CRoomFloorMember::kQueued) continue;
        const float before = m.walker.x;
        m.walker.Update();
        // Facing is 1 only in a frame in which x became smaller; standing still or walking
        // straight up or down gives 0.
        m.facing = m.walker.x < before ? 1 : 0;
        m.readyEffect.Update(m.ready);
    }
}

void CPlayerMatchRoomFloor::Draw(const CRoomSideEntries& room)
{
    // Lower on the screen is nearer: members are drawn by their y, the nearest last.
    std::array<int32_t, kRoomFloorMembers> order{};
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) order[size_t(i)] = i;
    // The sort is stable, so members at equal height keep their row order and do not swap from
    // frame to frame. Empty rows are sorted too and use up a j, which leaves gaps in the layers.
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b) { return members_[size_t(a)].walker.y < members_[size_t(b)].walker.y; });
    for (int32_t j = 0; j < kRoomFloorMembers; ++j) {
        CRoomFloorMember& m = members_[size_t(order[size_t(j)])];
        if (!m.loaded || m.state == CRoomFloorMember::kNone) continue;
        const int32_t x = int32_t(m.walker.x), y = int32_t(m.walker.y);
        m.panel.Draw(x, y, kMemberLayer + j);
        m.readyEffect.Draw(x, y, kMemberLayer + j);
        m.statusPanel.Draw(room, kMemberLayer + j);
    }
    for (CRoomFloorCharacter& f : fighters_) f.Draw(kFighterLayer, room);
    for (CNetworkMenuEffect& flash : leaveEffects_)
        if (flash.active) flash.Draw(kLeaveEffectLayer);
}
