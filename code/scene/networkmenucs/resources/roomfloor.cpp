#include "code/scene/networkmenucs/resources/roomfloor.h"

#include <algorithm>
#include <cstdio>

#include "code/scene_sub/netwidgets/netmenutext.h"

namespace {

constexpr RoomFloorPoint kSeats[kRoomFloorSeats] = {{910, 540}, {1010, 540}, {640, 483}, {583, 402},
                                                     {501, 458}, {444, 377}, {362, 433}, {305, 352},
                                                     {222, 408}, {166, 327}, {83, 383}};
constexpr RoomFloorPoint kFighterPlaces[2] = {{784, 575}, {1136, 575}};
// A fighter stands still facing the middle: place 0 to the right, place 1 to the left.
constexpr int32_t kStandingFacing[2] = {0, 1};
constexpr int32_t kMemberLayer = 53;
constexpr int32_t kFighterLayer = 41;
constexpr int32_t kFilledAnimation = 4;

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

// The facing after a walker step: right when it moved right, left when it moved left.
int32_t FacingAfterStep(float before, float after, int32_t still)
{
    if (after > before) return 0;
    if (after < before) return 1;
    return still;
}

}  // namespace

RoomFloorPoint RoomSeatPosition(int32_t seat)
{
    return seat >= 0 && seat < kRoomFloorSeats ? kSeats[seat] : RoomFloorPoint{};
}

RoomFloorPoint RoomQueuePosition(int32_t queue)
{
    return queue >= 0 && queue < kRoomFloorMembers ? kSeats[10 - queue] : RoomFloorPoint{};
}

RoomFloorPoint RoomFighterPlacePoint(int32_t place)
{
    return IsFighterPlace(place) ? kFighterPlaces[place] : RoomFloorPoint{};
}

void CRoomFloorMember::Reset()
{
    *this = CRoomFloorMember{};
    walker.Reset();
}

void CPlayerMatchRoomFloor::Reset()
{
    for (CRoomFloorMember& m : members_) m.Reset();
    for (int32_t p = 0; p < 2; ++p) ResetFighterPlace(p);
    shown_.fill(false);
    frontRowsEmpty_ = false;
    resume_ = false;
}

void CPlayerMatchRoomFloor::ClearFighterPlace(CRoomFighterPlace& f)
{
    f.slots.ClearAndReset();
    f.walker.Reset();
    f.presence = 0;
    f.state = 0;
    f.active = false;
    f.facing = 0;
    f.ready = false;
    f.countdown = -1;
    f.placeIndex = -1;
    f.row = -1;
    f.chara = -1;
    f.charaValue = 0;
    f.record.Clear();
    f.queueFlag = true;
}

void CPlayerMatchRoomFloor::ResetFighterPlace(int32_t place)
{
    if (!IsFighterPlace(place)) return;
    pending_[size_t(place)] = 0;
    ClearFighterPlace(fighters_[size_t(place)]);
}

void CPlayerMatchRoomFloor::ResetMember(int32_t row, int32_t place)
{
    ResetFighterPlace(place);
    if (ValidFloorRow(row)) members_[size_t(row)].Reset();
}

void CPlayerMatchRoomFloor::SwitchAnimation(CRoomFighterPlace& f, int32_t k)
{
    f.slots.SetMotion(k, true);
}

void CPlayerMatchRoomFloor::PerformRequest(CRoomFighterPlace& f, int32_t request)
{
    if (request == 1) {
        if (f.state != 1) {
            SwitchAnimation(f, 0);
            f.state = 1;
        }
        return;
    }
    if (request >= 2 && request <= 4 && f.state != request) {
        f.countdown = -1;
        SwitchAnimation(f, request - 1);
        f.state = request;
    }
}

void CPlayerMatchRoomFloor::RequestFighter(int32_t place, int32_t request)
{
    if (!IsFighterPlace(place)) return;
    CRoomFighterPlace& f = fighters_[size_t(place)];
    if (!f.active) {
        pending_[size_t(place)] = request;
        return;
    }
    PerformRequest(f, request);
}

bool CPlayerMatchRoomFloor::ApplyPendingFighterRequest(int32_t place)
{
    if (!IsFighterPlace(place) || pending_[size_t(place)] == 0) return false;
    const int32_t request = pending_[size_t(place)];
    pending_[size_t(place)] = 0;
    CRoomFighterPlace& f = fighters_[size_t(place)];
    if (!f.active) return false;
    PerformRequest(f, request);
    return true;
}

bool CPlayerMatchRoomFloor::IsFighterReady(int32_t place, int32_t state) const
{
    if (!IsFighterPlace(place)) return false;
    const CRoomFighterPlace& f = fighters_[size_t(place)];
    return f.active && f.state == state;
}

void CPlayerMatchRoomFloor::StartWalk(CRoomFloorMember& m, RoomFloorPoint to)
{
    m.walker.MoveTo(to.x, to.y);
}

void CPlayerMatchRoomFloor::SetMember(bool fadingIn, int32_t chara, int32_t value, uint8_t avatarKind, bool queueFlag,
                                      const CNetworkCharaRecord& record, int32_t row, int32_t place, int32_t queue,
                                      int32_t seat, const std::string& name)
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
    if (row == 0) frontRowsEmpty_ = !resume_ && !members_[0].loaded && !members_[1].loaded;

    if (IsFighterPlace(place)) {
        CRoomFighterPlace& f = fighters_[size_t(place)];
        if (!f.active || f.chara != chara || f.charaValue != value) {
            ClearFighterPlace(f);
            f.active = true;
            f.chara = chara;
            f.charaValue = value;
            f.record = record;
            if (chara >= 0) f.slots.Set(chara, record, place);
            f.placeIndex = place;
            f.row = row;
            f.queueFlag = queueFlag;
            const RoomFloorPoint at = RoomFighterPlacePoint(place);
            f.walker.SetPosition(at.x, at.y);
            f.walker.MoveTo(at.x, at.y);
            f.presence = 1;
            SwitchAnimation(f, kFilledAnimation);
            f.state = 1;
            if (pending_[size_t(place)] != 0) ApplyPendingFighterRequest(place);
        }
    }

    CRoomFloorMember& m = members_[size_t(row)];
    if (!m.loaded || m.chara != chara) {
        m.Reset();
        m.loaded = true;
        if (chara != -1) {
            m.chara = chara;
            m.avatarKind = avatarKind;
        }
        m.row = row;
        m.queue = queue;
        m.place = place;
        m.seat = seat;
        m.name = name;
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
        m.arrival = frontRowsEmpty_ ? avatarKind != 0 : !shown_[size_t(row)];
    }
    if (row == 0) {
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
        CRoomFighterPlace& f = fighters_[size_t(place)];
        if (!queueFlag) {
            if (!(f.placeIndex == place && f.row == row && !f.queueFlag)) {
                f.placeIndex = place;
                f.row = row;
                f.queueFlag = false;
                if (f.state == 1) SwitchAnimation(f, kFilledAnimation);
            }
        } else if (!(f.queueFlag && f.row == row)) {
            f.row = row;
            f.queueFlag = true;
            if (f.state != 1) {
                SwitchAnimation(f, kFilledAnimation);
                f.state = 1;
            }
        }
    }
    CRoomFloorMember& m = members_[size_t(row)];
    if (queueFlag) {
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
    fighters_[size_t(place)].ready = ready;
    members_[size_t(row)].ready = ready;
}

void CPlayerMatchRoomFloor::Step(const std::array<bool, kRoomFloorMembers>& readyFlags)
{
    for (int32_t p = 0; p < 2; ++p) {
        CRoomFighterPlace& f = fighters_[size_t(p)];
        f.slots.RefreshPending();
        if (f.presence != 1 && f.presence != 2) continue;
        const float before = f.walker.x;
        f.walker.Update();
        f.facing = FacingAfterStep(before, f.walker.x, kStandingFacing[p]);
    }
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) {
        CRoomFloorMember& m = members_[size_t(i)];
        m.ready = m.ready || readyFlags[size_t(i)];
        if (m.state != CRoomFloorMember::kOnSeat && m.state != CRoomFloorMember::kQueued) continue;
        const float before = m.walker.x;
        m.walker.Update();
        m.facing = m.walker.x < before ? 1 : 0;
    }
}

void CPlayerMatchRoomFloor::Draw()
{
    // Lower on the screen is nearer: members are drawn by their y, the nearest last.
    std::array<int32_t, kRoomFloorMembers> order{};
    for (int32_t i = 0; i < kRoomFloorMembers; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b) { return members_[size_t(a)].walker.y < members_[size_t(b)].walker.y; });
    SetNetworkMenuRawText(true);
    for (int32_t j = 0; j < kRoomFloorMembers; ++j) {
        const CRoomFloorMember& m = members_[size_t(order[size_t(j)])];
        if (!m.loaded || m.state == CRoomFloorMember::kNone) continue;
        DrawNetworkMenuText(int32_t(m.walker.x) - 40, int32_t(m.walker.y) - 24, m.name.c_str(), kMemberLayer + j);
    }
    SetNetworkMenuRawText(false);
    for (int32_t p = 0; p < 2; ++p) {
        CRoomFighterPlace& f = fighters_[size_t(p)];
        if (f.presence == 0 || f.state == 0 || f.queueFlag) continue;
        f.slots.Draw(int32_t(f.walker.x), int32_t(f.walker.y), p, kFighterLayer);
    }
}
