/*
 * Follows the room snapshot each frame and turns it into floor members, fighter cards, result
 * marks, sounds and the menu fade. Start fills in the session record's chosen player, which the
 * room screen reads when it opens, so it has to run before a room screen is requested. Update then
 * steps a state machine: the requests only set flags, a leave goes ahead of a battle or training,
 * and the view waits for the room screen to finish before it reports itself closed. The fader
 * publishes its request flags and fade value through function-local statics, so one set is shared
 * by the whole program.
 */
#include "code/scene/networkmenucs/playermatch/playermatchroomview.h"

#include <algorithm>

#include "code/scene/networkmenucs/playermatch/playermatchroomscreen.h"
#include "network/room/roommatchorder.h"

namespace {

constexpr int32_t kSoundReady = 151;
constexpr int32_t kSoundNotReady = 143;
constexpr int32_t kFadeFrames = 7;
constexpr int32_t kResultWin = 1, kResultLose = 2;

// The seat of a member in the seat order, -1 none.
int32_t SeatOf(const RoomMemberSnapshot& room, int32_t member)
{
    // The clamp keeps the loop within the member rows whatever count the snapshot carries.
    const int32_t count = std::clamp(room.seatCount, 0, kRoomMemberRows);
    for (int32_t s = 0; s < count; ++s)
        if (room.seats[size_t(s)].member == member) return s;
    return -1;
}

// Where a seated member stands on the floor: the fighters on their own seats, the others from
// seat 2 on in the order of the unmarked seats before them.
int32_t FloorSeat(const RoomMemberSnapshot& room, int32_t seat)
{
    if (seat < 2) return seat;
    // Marked seats take no floor place, so later members move up. With seat 2 marked and seat 3
    // unmarked, seat 3 stands on floor seat 2 and seat 4 on floor seat 3. The result is capped at
    // the last floor seat.
    int32_t floor = 2;
    for (int32_t s = 2; s < seat; ++s)
        if (room.seats[size_t(s)].marker == 0) ++floor;
    return std::min(floor, kRoomFloorSeats - 1);
}

bool SeatHoldsMember(const RoomMemberSnapshot& room, int32_t seat)
{
    // The count is tested first, so a seat beyond it is not read. Only the upper end is checked,
    // so callers pass seats from 0 up.
    return seat < room.seatCount && RoomMemberSnapshot::ValidMember(room.seats[size_t(seat)].member);
}

}  // namespace

RoomMemberRequestFlags& GetRoomMemberRequestFlags()
{
    static RoomMemberRequestFlags flags;
    return flags;
}

int32_t& RoomFadeValue()
{
    static int32_t value = 0;
    return value;
}

void CPlayerMatchRoomFader::Update(CPlayerMatchRoomViewLink& link, bool inRoomRange)
{
    value.Update();
    // The value is published before the state step, so a fade started below shows from the next
    // frame on. The fraction is cut off.
    RoomFadeValue() = int32_t(value.position);
    RoomMemberRequestFlags& requests = GetRoomMemberRequestFlags();
    const auto blocked = [&link] {
        return link.RoomBusy() || link.RoomKind() == 2 || link.RoomKind() == 3 || link.EntryRequired();
    };
    switch (state) {
    case kWaitingForRoom:
        if (inRoomRange) {
            requests.activate = 1;
            // The fade starts from the current position, so one that turns round halfway goes on
            // without a jump.
            value.Start(value.position, 255.0f, kFadeFrames, 1.0f);
            state = kShown;
        }
        return;
    case kShown:
        // A pending dialog is tested before the blocked cases, and it raises busy instead of
        // deactivate. The way back differs in the same manner: resume after a dialog, activate
        // after a block.
        if (link.DialogPending()) {
            requests.busy = 1;
            value.StartReturn();
            state = kDialog;
        } else if (blocked() || link.Exclusive()) {
            requests.deactivate = 1;
            value.StartReturn();
            state = kBlocked;
        }
        return;
    case kBlocked:
        // All conditions must be clear at once, including the room being in its lobby states.
        // Until then the fade stays out and no request is raised.
        if (!inRoomRange || link.Exclusive() || blocked()) return;
        requests.activate = 1;
        value.Start(value.position, 255.0f, kFadeFrames, 1.0f);
        state = kShown;
        return;
    case kDialog:
        // The overlay is tested before the end of the dialog, so an overlay that opens just as the
        // dialog ends still deactivates the member screen.
        if (link.OverlayOpen()) {
            requests.deactivate = 1;
            state = kOverlay;
        } else if (!link.DialogPending()) {
            requests.resume = 1;
            value.Start(value.position, 255.0f, kFadeFrames, 1.0f);
            state = kShown;
        }
        return;
    case kOverlay:
        if (!link.OverlayOpen()) {
            requests.activate = 1;
            // The way back leads through kDialog, because the dialog may still be pending under
            // the overlay. If it is not, the next frame raises resume and fades in.
            state = kDialog;
        }
        return;
    default: return;
    }
}

PlayerMatchRoomViewRule& GetRoomViewRule()
{
    static PlayerMatchRoomViewRule rule;
    return rule;
}

void SetRoomViewRuleValue(int32_t value)
{
    PlayerMatchRoomViewRule& rule = GetRoomViewRule();
    rule.value = rule.copies[0] = rule.copies[1] = value;
}

void CPlayerMatchRoomView::Start(CPlayerMatchRoomViewLink& link, int32_t entryKind)
{
    *this = CPlayerMatchRoomView{};
    link_ = &link;
    entryKind_ = entryKind;
    CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
    const RoomMemberSnapshot& room = link.Room();
    // The name and the valid flag are cleared first, so an invalid local index leaves no earlier
    // player chosen. The account and owner fields are written only for a valid one.
    record.chosenName.clear();
    record.chosenValid = 0;
    if (RoomMemberSnapshot::ValidMember(room.localIndex)) {
        const RoomMemberSnapshot::Member& local = room.members[room.localIndex];
        record.chosenName = local.name;
        record.chosenAccount = local.accountId;
        record.chosenOwner = room.localIndex == room.ownerIndex ? 1 : 0;
        record.chosenValid = 1;
    }
    fader_.Start();
    // Each slot must leave kUnused here, since StepResult does nothing in that state.
    for (int32_t row = 0; row < kRoomMemberRows; ++row) slots_[size_t(row)] = SlotStep{RoomResultStep::kWaitingForResult, row};
    versusArmed_ = true;
    state_ = kWaiting;
}

void CPlayerMatchRoomView::Begin()
{
    // Unlike the waiting state in Update, this neither checks the room state nor whether a room
    // screen already runs.
    link_->RequestRoomScreen(false);
    fader_.Start();
    state_ = kRunning;
}

void CPlayerMatchRoomView::Resume()
{
    if (link_ == nullptr) return;
    if (!link_->KeepsRoomScreenOnResume()) link_->RequestRoomScreen(true);
    fader_.Start();
    // The old requests must go, or the battle request that closed the room would close it again on
    // the next frame.
    leave_ = battle_ = training_ = false;
    suppressSound_ = true;
    // Both seats are remembered as ready, so fighters who come back not ready count as a change.
    // suppressSound_ keeps that first change silent, and PlayFighterSounds then clears it. The
    // versus pair is left alone, so the same two fighters do not flash again unless a seat was
    // seen empty.
    rememberedReady_ = {true, true};
    state_ = kRunning;
}

void CPlayerMatchRoomView::BeginLeave()
{
    // A running room screen has to slide out first, and Update waits for it in kLeaving. Without
    // one there is nothing to wait for.
    if (link_->RunsRoomScreen()) {
        link_->RoomScreen().RequestClose(CPlayerMatchRoomScreenProcess::kRequestLeave);
        state_ = kLeaving;
    } else {
        state_ = kLeft;
    }
}

void CPlayerMatchRoomView::Update()
{
    if (link_ == nullptr) return;
    switch (state_) {
    case kWaiting:
        // Only a leave is looked at while waiting. A battle or training request stays raised until
        // the running state picks it up.
        if (leave_) {
            BeginLeave();
        } else if (IsRoomLobbyState(link_->Room().roomState)) {
            if (!link_->RunsRoomScreen()) link_->RequestRoomScreen(false);
            state_ = kRunning;
        }
        return;
    case kRunning: StepRunning(); return;
    case kLeaving:
        // The floor, sounds and fader keep following the room while the screen closes, without
        // waiting for it to settle.
        RunFrame(false);
        if (link_->RoomScreen().Finished()) {
            link_->ReturnHeader(entryKind_);
            state_ = kLeft;
        }
        return;
    case kClosing:
        RunFrame(false);
        if (link_->RoomScreen().Finished()) state_ = kClosed;
        return;
    default: return;
    }
}

void CPlayerMatchRoomView::StepRunning()
{
    if (leave_) {
        BeginLeave();
        return;
    }
    if (battle_ || training_) {
        // With both flags raised, the battle request wins.
        link_->RoomScreen().RequestClose(battle_ ? CPlayerMatchRoomScreenProcess::kRequestBattle
                                                 : CPlayerMatchRoomScreenProcess::kRequestTraining);
        state_ = kClosing;
        return;
    }
    RunFrame(true);
}

void CPlayerMatchRoomView::RunFrame(bool waitSettle)
{
    // The members and the transition scene are stepped even before the screen has settled, so the
    // room is filled while it opens. Sounds, fader and versus flash wait, and a ready change made
    // meanwhile is noticed at the first settled frame.
    UpdateSlots();
    link_->UpdateTransitionScene();
    if (waitSettle && !link_->RoomScreen().Settled()) return;
    PlayFighterSounds();
    fader_.Update(*link_, IsRoomLobbyState(link_->Room().roomState));
    StepVersus();
}

void CPlayerMatchRoomView::UpdateSlots()
{
    const RoomMemberSnapshot& room = link_->Room();
    CPlayerMatchRoomFloor& floor = link_->RoomScreen().Layout().Floor();
    for (int32_t row = 0; row < kRoomMemberRows; ++row) {
        if (!room.members[size_t(row)].inUse) {
            const CRoomMemberToken& shown = floor.Member(row);
            // A row whose member has gone is cleared on the side where it was shown. Rows that
            // show nothing are left alone.
            if (shown.shown) floor.ResetMember(row, shown.side);
            continue;
        }
        UpdateSlot(row);
    }
    // In other room states the ready marks keep their last value.
    if (room.roomState == RoomState::kInRoom || room.roomState == RoomState::kMatchConnection) {
        for (int32_t seat = 0; seat < 2; ++seat) {
            if (!SeatHoldsMember(room, seat)) continue;
            const bool ready = room.ready[size_t(seat)];
            floor.SetReady(room.seats[size_t(seat)].member, seat, ready);
            // A fighter no longer ready leaves its ready motion and stands again, when its order
            // slot shows it present (not in a battle, not away).
            if (!ready && room.seats[size_t(seat)].state == CRoomMatchOrder::kStatusPresent &&
                floor.IsFighterReady(seat, CRoomFloorCharacter::kReadyMotion))
                floor.RequestFighter(seat, CRoomFloorCharacter::kOnFeet);
        }
    }
    // A fighter place is cleared only while it is active, so an empty seat is not reset every
    // frame.
    for (int32_t seat = 0; seat < 2; ++seat)
        if (!SeatHoldsMember(room, seat) && floor.Fighter(seat).active) floor.ResetFighterPlace(seat);
    if (room.roomState == RoomState::kInRoom) EndFighterMotions();
    UpdateFighterCards();
}

// Back in the room's waiting state, a fighter still in one of the timed motions ends it: both
// fighters stand again (those whose order slot shows them present) and the seats' win
// animations are hidden.
void CPlayerMatchRoomView::EndFighterMotions()
{
    const RoomMemberSnapshot& room = link_->Room();
    CPlayerMatchRoomFloor& floor = link_->RoomScreen().Layout().Floor();
    // One seat in a timed motion is enough to end the motions of both.
    bool moving = false;
    for (int32_t seat = 0; seat < 2; ++seat)
        moving = moving || floor.IsFighterReady(seat, CRoomFloorCharacter::kFirstTimedMotion) ||
                 floor.IsFighterReady(seat, CRoomFloorCharacter::kSecondTimedMotion);
    if (!moving) return;
    for (int32_t seat = 0; seat < 2; ++seat) {
        if (SeatHoldsMember(room, seat) && room.seats[size_t(seat)].state == CRoomMatchOrder::kStatusPresent)
            floor.RequestFighter(seat, CRoomFloorCharacter::kOnFeet);
        CNetworkResultEffect::Hide(NetworkResultKind::kWin, seat);
    }
}

void CPlayerMatchRoomView::UpdateFighterCards()
{
    const RoomMemberSnapshot& room = link_->Room();
    CPlayerMatchRoomVisual& layout = link_->RoomScreen().Layout();
    CRoomSideEntries sides;
    // Both seats are sent every time, and an empty one sends a default entry with grade 0, so a
    // fighter who left does not stay on the card.
    for (int32_t seat = 0; seat < 2; ++seat) {
        CNetworkPlayerNameInfo fighter;
        int32_t grade = 0;
        if (SeatHoldsMember(room, seat)) {
            sides.sides[size_t(seat)].kind = room.seats[size_t(seat)].state;
            const RoomMemberSnapshot::Member& m = room.members[size_t(room.seats[size_t(seat)].member)];
            fighter.valid = true;
            fighter.userId = m.accountId;
            fighter.highlight = m.highlight != 0;
            grade = m.rankValue;
        }
        layout.SetFighterCard(seat, fighter, grade);
    }
    layout.SetSideEntries(sides);
}

void CPlayerMatchRoomView::UpdateSlot(int32_t row)
{
    const RoomMemberSnapshot& room = link_->Room();
    const RoomMemberSnapshot::Member& m = room.members[size_t(row)];
    const int32_t seat = SeatOf(room, row);
    // A member without a valid record, with a negative word or without a seat is not placed. These
    // early returns also skip StepResult, so a pending result stays unread until the member can be
    // shown.
    if (!m.recordValid || m.words[0] < 0 || m.words[1] < 0 || seat < 0) return;
    const bool marked = room.seats[size_t(seat)].marker != 0;
    // A marked seat belongs on the waiting list and an unmarked one does not: until both agree
    // the member keeps its old place.
    if (marked != (m.waiting >= 0)) return;
    CNetworkCharaRecord record;
    record.valid = 1;
    record.colourSlot = m.chara[0];
    // The first entry of chara is the colour slot and the rest are the values, so chara[1] lands
    // in colourValues[0].
    std::copy(m.chara.begin() + 1, m.chara.end(), record.colourValues);
    CPlayerMatchRoomVisual& layout = link_->RoomScreen().Layout();
    const int32_t floorSeat = FloorSeat(room, seat);
    layout.Floor().SetMember(layout.IsFadingIn(), m.charaNo, m.words[0], row == room.localIndex ? 1 : 0, marked, record,
                             row, seat, m.waiting, floorSeat);
    layout.Floor().MoveMember(row, seat, m.waiting, floorSeat, marked);
    StepResult(slots_[size_t(row)], seat);
}

void CPlayerMatchRoomView::StepResult(SlotStep& slot, int32_t seat)
{
    CPlayerMatchRoomVisual& layout = link_->RoomScreen().Layout();
    switch (slot.state) {
    case RoomResultStep::kWaitingForResult: {
        // Reading consumes the result, so it is asked for only in this state. Values other than 1
        // and 2 leave the slot waiting.
        const int32_t result = link_->TakePendingResult(slot.member);
        if (result != kResultWin && result != kResultLose) return;
        layout.StartResultMark(seat, result == kResultWin);
        slot.state = RoomResultStep::kMarkPlaying;
        return;
    }
    case RoomResultStep::kMarkPlaying:
        // The question is not about one seat, so a slot waits until the layout reports no result
        // mark playing at all.
        if (layout.ResultMarksPlaying()) return;
        slot.state = RoomResultStep::kMarkPlayed;
        return;
    case RoomResultStep::kMarkPlayed:
        // Each call takes one step at most: a result taken in frame 1 is reported as shown in
        // frame 3 at the earliest. The slot then waits again, ready for the next battle.
        link_->SetResultShown(slot.member);
        slot.state = RoomResultStep::kWaitingForResult;
        return;
    default: return;
    }
}

void CPlayerMatchRoomView::PlayFighterSounds()
{
    const RoomMemberSnapshot& room = link_->Room();
    bool changed = false;
    for (int32_t seat = 0; seat < 2; ++seat) {
        // An empty seat counts as not ready, so a ready fighter who leaves the seat triggers the
        // not-ready sound.
        const bool ready = SeatHoldsMember(room, seat) && room.ready[size_t(seat)];
        if (ready == rememberedReady_[size_t(seat)]) continue;
        if (link_->LockValue() != 1) {
            if (ready) link_->PlaySound(kSoundReady);
            else if (!suppressSound_) link_->PlaySound(kSoundNotReady);
        }
        // The change is remembered even when the lock kept it silent, so no late sound plays once
        // the lock is lifted.
        rememberedReady_[size_t(seat)] = ready;
        changed = true;
    }
    // This is cleared after the loop, so after a resume both seats may drop to not ready in the
    // same frame without a sound. A seat that drops in a later frame is heard.
    if (changed) suppressSound_ = false;
}

void CPlayerMatchRoomView::StepVersus()
{
    if (!versusArmed_) return;
    const RoomMemberSnapshot& room = link_->Room();
    if (!SeatHoldsMember(room, 0) || !SeatHoldsMember(room, 1)) {
        // Forgetting the pair while a seat is empty makes the flash play again even when the same
        // two members sit down once more.
        versusPair_ = {kEmptySeat, kEmptySeat};
        return;
    }
    const std::array<uint16_t, 2> seated{room.seats[0].member, room.seats[1].member};
    // The order counts: after members 3 and 5, the same pair stays quiet, but 5 and 3 in swapped
    // seats flash as a new pair.
    if (versusPair_[0] != kEmptySeat && versusPair_[1] != kEmptySeat && versusPair_ == seated) return;
    link_->RoomScreen().Layout().StartBigEffect();
    versusPair_ = seated;
}
