/*
 * Turns the room's reports about its members into tokens and fighter figures that are kept between
 * frames. SetMember fills a row's token and, for places 0 and 1, the figure there; MoveMember
 * sends them to new spots, Step advances them and Draw shows the result. Within a frame the rows
 * have to be reported from row 0 upwards, because row 0 takes the snapshots by which the later
 * rows decide whether to flash in. Requests for a fighter place that is still empty wait in
 * pending_ until SetMember fills it.
 */
#include "code/scene/networkmenucs/resources/screens/roomfloor.h"

#include <algorithm>
#include <cstdio>

#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"

namespace {

// The base layer of nine: the member drawn j-th goes on 53 + j, so members take layers 53 to 61.
constexpr int32_t kMemberLayer = 53;
constexpr int32_t kFighterLayer = 41, kFighterPanelLayer = 45;
constexpr int32_t kLeaveEffectLayer = 45;
// The leave flashes come from the menu's main animations.
constexpr int32_t kFlashSlot = 1;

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

// Queue position 0 stands on seat 10, position 1 on seat 9 and position 8 on seat 2, so the queue
// never reaches the fighters' seats 0 and 1. Out of range gives the point 0, 0.
RoomFloorPoint RoomQueuePosition(int32_t queue)
{
    return queue >= 0 && queue < kRoomFloorMembers ? RoomSeatPosition(RoomMirrorPoint(queue)) : RoomFloorPoint{};
}

// Also clears the resume flag and the shown flags, so SetResume and ShowAllMembers have an effect
// only when called after this.
void CPlayerMatchRoomFloor::Reset()
{
    for (CRoomMemberToken& m : members_) m.Reset();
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

// The fighter place is cleared even when the row is out of range. Pass a place other than 0 or 1
// to leave both figures alone.
void CPlayerMatchRoomFloor::ResetMember(int32_t row, int32_t place)
{
    ResetFighterPlace(place);
    if (!ValidFloorRow(row)) return;
    CRoomMemberToken& m = members_[size_t(row)];
    // The flash takes its position from the token, so it has to be loaded before the token is
    // cleared. A row that held no member leaves no flash.
    if (m.shown) leaveEffects_[size_t(row)].LoadOut(FloorAnimationData(kFlashSlot), m.X(), m.Y());
    m.Reset();
}

void CPlayerMatchRoomFloor::PerformRequest(CRoomFloorCharacter& f, int32_t request)
{
    switch (request) {
    case CRoomFloorCharacter::kOnFeet: f.Stand(); return;
    case CRoomFloorCharacter::kFirstTimedMotion: f.Motion1(); return;
    case CRoomFloorCharacter::kSecondTimedMotion: f.Motion2(); return;
    case CRoomFloorCharacter::kReadyMotion: f.Motion3(); return;
    default: return;
    }
}

void CPlayerMatchRoomFloor::RequestFighter(int32_t place, int32_t request)
{
    if (!IsFighterPlace(place)) return;
    CRoomFloorCharacter& f = fighters_[size_t(place)];
    if (!f.active) {
        // One slot per place, so a later request replaces the waiting one: 3 and then 2 leaves 2.
        // Zero means that nothing waits.
        pending_[size_t(place)] = request;
        return;
    }
    PerformRequest(f, request);
}

bool CPlayerMatchRoomFloor::ApplyPendingFighterRequest(int32_t place)
{
    if (!IsFighterPlace(place) || pending_[size_t(place)] == 0) return false;
    const int32_t request = pending_[size_t(place)];
    // Cleared before the active check, so a request applied to an empty place is dropped and does
    // not wait any longer.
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

void CPlayerMatchRoomFloor::SetMember(bool fadingIn, int32_t chara, int32_t value, uint8_t avatarKind, bool queueFlag,
                                      const CNetworkCharaRecord& record, int32_t row, int32_t place, int32_t queue,
                                      int32_t seat)
{
    if (fadingIn) return;
    if (!ValidFloorRow(row)) {
        RefuseFloorValue("member row", row);
        return;
    }
    if (seat < 0 || seat >= kRoomFloorSeats) {
        RefuseFloorValue("seat", seat);
        return;
    }
    // -1 is accepted for a member outside the queue; 0 to 8 are queue positions.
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
    // Taken before row 0 is filled below, since filling it would make the front rows look
    // occupied. The answer holds for the rest of this pass over the rows.
    if (row == 0) frontRowsEmpty_ = !resume_ && !members_[0].shown && !members_[1].shown;

    if (IsFighterPlace(place)) {
        CRoomFloorCharacter& f = fighters_[size_t(place)];
        // SetMember comes every frame, so the figure is refilled only when the place is empty or
        // its character or value changed. Refilling each time would restart its motion.
        if (!f.active || f.character.charaNo != chara || fighterValues_[size_t(place)] != value) {
            // Filled at its place, walking on the spot until a request says otherwise.
            f.Set(chara, queueFlag, record, row, place);
            fighterValues_[size_t(place)] = value;
            // Applied only after Set, because the apply discards the request when the place is
            // inactive.
            if (pending_[size_t(place)] != 0) ApplyPendingFighterRequest(place);
        }
    }

    CRoomMemberToken& m = members_[size_t(row)];
    // The shown test is needed beside the icon test: a cleared token has icon -1, which would
    // match a member reported with character -1.
    if (!m.shown || m.iconPart.icon != chara) {
        // A new member (or a new character) starts from a cleared token: at its queue position
        // when it waits in the queue, else on its seat.
        m.Reset();
        m.Set(chara, avatarKind != 0, queueFlag, row, place, queue, seat);
        // When the front rows were empty, only members with a nonzero avatarKind flash in.
        // Otherwise a row flashes if the last snapshot did not have it, so a member who merely
        // changes character gets a new token without a flash.
        if (frontRowsEmpty_ ? avatarKind != 0 : !shown_[size_t(row)]) m.PlayEntrance(seat);
    }
    if (row == 0) {
        // Row 0 is already filled here, while rows 1 to 8 still hold what the previous pass left,
        // which is how a newcomer in them is recognised. On resume all rows count as shown, so
        // rows reported after this one do not flash in as arrivals.
        for (int32_t i = 0; i < kRoomFloorMembers; ++i) shown_[size_t(i)] = resume_ || members_[size_t(i)].shown;
        resume_ = false;
    }
    // A kept token can change place without being refilled, so its side is brought up to date
    // here.
    if (m.shown && m.side != place) m.SetSide(place);
}

// The seat must be valid even for a move into the queue, where only the queue position is used as
// the target.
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
    CRoomMemberToken& m = members_[size_t(row)];
    if (queueFlag) m.GoToMirror(queue);
    else m.GoToPoint(seat);
}

// For places other than 0 and 1 nothing happens, not even a clear.
void CPlayerMatchRoomFloor::SetReady(int32_t row, int32_t place, bool ready)
{
    if (!ValidFloorRow(row) || !IsFighterPlace(place)) return;
    CRoomMemberToken& m = members_[size_t(row)];
    if (ready) m.ShowReady(place);
    else m.ClearReady();
}

void CPlayerMatchRoomFloor::Step(const std::array<bool, kRoomFloorMembers>& readyFlags, const CRoomSideEntries& room)
{
    for (CRoomFloorCharacter& f : fighters_) f.Update(room);
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) {
        members_[size_t(i)].Update(readyFlags[size_t(i)], room);
        // The flashes live outside the tokens, so they play on after the member's token has been
        // cleared.
        if (leaveEffects_[size_t(i)].active) leaveEffects_[size_t(i)].Update();
    }
}

// Uses the walkers' current y, so the order can change in mid-walk. A row at y 377 comes before
// one at 458 until it has walked below it. The stable sort keeps rows at equal y from swapping
// between frames.
std::array<int32_t, kRoomFloorMembers> CPlayerMatchRoomFloor::MemberDrawOrder() const
{
    // Lower on the screen is nearer: members are drawn by their y, the nearest last.
    std::array<int32_t, kRoomFloorMembers> order{};
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b) { return members_[size_t(a)].position.y < members_[size_t(b)].position.y; });
    return order;
}

void CPlayerMatchRoomFloor::Draw(const CRoomSideEntries& room)
{
    const std::array<int32_t, kRoomFloorMembers> order = MemberDrawOrder();
    // A member on a fighter place shows that place's plate (lit once ready) with its ready flash.
    for (int32_t j = 0; j < kRoomFloorMembers; ++j) members_[size_t(order[size_t(j)])].Draw(kMemberLayer + j, true);
    // A character's draw-priority offset moves it and its side label in front of or behind the
    // members by that much.
    for (CRoomFloorCharacter& f : fighters_) {
        // With offset 0 a figure is on layer 41, behind all members; an offset of 12 puts it on
        // 53, level with the rearmost member.
        const int32_t offset = GetAvatarDrawPriorityOffset(f.character.charaNo);
        f.Draw(kFighterLayer + offset, kFighterPanelLayer + offset, room);
    }
    for (CNetworkMenuEffect& flash : leaveEffects_)
        if (flash.active) flash.Draw(kLeaveEffectLayer);
}
