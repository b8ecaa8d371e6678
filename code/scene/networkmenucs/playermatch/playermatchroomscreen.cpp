/*
 * Runs the player-match room screen as a state machine: wait for the music, let the room visual
 * open, take input, show the member window on request, then close. Update feeds the session record
 * to the layout and asks the link for presses, and Draw shows the result along with the local
 * fighter's line quality. Start must come before Update, because the link pointer is used without
 * a null test. A close request is only stored in request_ and is taken in the two states that
 * accept input, so one raised while loading or opening waits until the room is up.
 */
#include "code/scene/networkmenucs/playermatch/playermatchroomscreen.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/playermatch/playermatchmemberrows.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"
#include "network/room/networkroom.h"

namespace {

constexpr int32_t kSoundDecide = 156;
constexpr int32_t kSoundCursor = 150;
constexpr int32_t kDirectionDown = 2;
constexpr int32_t kDirectionUp = 8;

bool BothSeated(const CPlayerMatchSessionRecord& record)
{
    return record.fighters[0].presence == RoomFighterEntry::kFights &&
           record.fighters[1].presence == RoomFighterEntry::kFights;
}

}  // namespace

void CPlayerMatchRoomScreenProcess::Reset()
{
    layout_.Reset();
    link_ = nullptr;
    state_ = kIdle;
    request_ = 0;
    skipDelay_ = false;
    settle_ = 0;
    infoOpen_ = false;
}

void CPlayerMatchRoomScreenProcess::Start(CPlayerMatchRoomScreenLink& link, bool skipDelay, int32_t joinMode)
{
    // Clearing first drops a close request left from an earlier run, which would otherwise be
    // taken as soon as input opens.
    Reset();
    InstallRoomMemberRowDrawers();
    // The hook looks the room screen up through the container on each call, so it holds no pointer
    // to this object.
    GetRoomScreenHooks().showHelpText = [](int32_t id) { GetPlayerMatchMenuContainer().RoomScreen().ShowRoomHelp(id); };
    link_ = &link;
    skipDelay_ = skipDelay;
    const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
    layout_.Open(record.chosenValid, record.chosenName, uint8_t(joinMode), 0, skipDelay);
    link.StartMusic();
    state_ = kLoading;
}

void CPlayerMatchRoomScreenProcess::ShowRoomHelp(int32_t messageId)
{
    // Before it opens, the line takes the room's current text itself; sliding in or shown, it
    // changes to the new text once it is in; a follow-up keeps its own text.
    CNetworkHelpSequence& help = layout_.HelpSequence();
    if (help.state == NetworkHelpSequenceState::kOpening || help.state == NetworkHelpSequenceState::kRoomMessage) help.QueueMessage(messageId);
}

bool CPlayerMatchRoomScreenProcess::TakeCloseRequest()
{
    // The room's help line slides out with the room.
    if (request_ != 0) layout_.HelpSequence().RequestEnd();
    // The three requests differ in how the visual goes out. request_ keeps its value afterwards,
    // but the states entered here do not call this method again.
    if (request_ == kRequestLeave) {
        layout_.RequestLeave();
        state_ = kLeaving;
        return true;
    }
    if (request_ == kRequestBattle || request_ == kRequestTraining) {
        if (request_ == kRequestBattle) layout_.RequestExit();
        else layout_.RequestExitToBlack();
        state_ = kClosing;
        return true;
    }
    return false;
}

void CPlayerMatchRoomScreenProcess::SyncLayout(const CPlayerMatchSessionRecord& record)
{
    std::array<bool, kRoomFloorMembers> ready{};
    for (int32_t row = 0; row < kRoomMemberRows; ++row) {
        const RoomMemberEntry& e = record.members[size_t(row)];
        layout_.MemberWindow().SetRow(row, MakeRoomMemberRow(e));
    }
    for (int32_t seat = 0; seat < 2; ++seat) {
        const RoomFighterEntry& f = record.fighters[size_t(seat)];
        // The ready array is indexed by member, not by seat: a ready fighter in seat 1 with
        // memberIndex 2 sets ready[2]. An index of -1 or one past the floor's members is skipped,
        // since it would write outside the array.
        if (f.presence == RoomFighterEntry::kFights && f.ready == 1 && f.memberIndex >= 0 &&
            f.memberIndex < kRoomFloorMembers)
            ready[size_t(f.memberIndex)] = true;
    }
    layout_.Update(ready);
    layout_.ShowVersusEffect(BothSeated(record));
}

void CPlayerMatchRoomScreenProcess::StepMemberWindow(const CPlayerMatchSessionRecord& record)
{
    std::array<bool, CNetworkRoomVisual::kRows> occupied{};
    for (int32_t row = 0; row < kRoomMemberRows; ++row)
        occupied[size_t(row)] = record.members[size_t(row)].kind == RoomMemberEntry::kMember;
    CPadState pad;
    link_->ReadPad(pad);
    CNetworkRoomVisual& window = layout_.MemberWindow();
    window.SetOwnerBusy(link_->MemberActionBusy());
    window.Update(occupied, pad);
    int32_t slot = -1;
    if (const int32_t action = window.TakeAction(&slot); action != CNetworkRoomVisual::kActionNone) {
        // The window answers with a row, while the link wants the room's member index, so the row
        // is looked up in the record. No row gives -1.
        const int32_t member = slot >= 0 ? record.members[size_t(slot)].memberIndex : -1;
        link_->OpenMemberAction(action, member);
        // The busy value read above is older than this action, so it is set by hand to count from
        // this frame on.
        window.SetOwnerBusy(true);
    }
}

void CPlayerMatchRoomScreenProcess::UpdateInput(const CPlayerMatchSessionRecord& record)
{
    // With settle_ at 0, three calls only count and the fourth is the first to take a close
    // request or a press. Settled() turns true at the end of the third, which also releases the
    // view's sounds, fader and versus flash.
    if (settle_ < kSettleFrames) {
        ++settle_;
        return;
    }
    if (TakeCloseRequest()) return;
    // The layout is synced before the input block is tested, so the room keeps up with the record
    // while input is blocked.
    SyncLayout(record);
    const CPlayerMatchRoomScreenLink::Input input = link_->ReadInput();
    if (link_->InputBlocked()) return;
    if (input.infoButton) {
        link_->PlaySound(kSoundDecide);
        infoOpen_ = true;
        layout_.MemberWindow().RequestShow();
        state_ = kInformation;
        return;
    }
    if (input.messageButton) {
        link_->PlaySound(kSoundDecide);
        link_->OpenMessagePicker();
        return;
    }
    // Only here, with the room's keys free, do up and down scroll the room's log.
    const int32_t direction = input.down ? kDirectionDown : input.up ? kDirectionUp : 0;
    // The sound follows the scroll's result, so a press at the end of the log is silent. With both
    // directions pressed, down wins.
    if (direction != 0 && link_->ScrollInfo(direction)) link_->PlaySound(kSoundCursor);
}

void CPlayerMatchRoomScreenProcess::Update(const CPlayerMatchSessionRecord& record)
{
    // This uses the state from before the step below, so the keys are blocked from the frame after
    // the information button and stay blocked through the frame in which the window closes.
    link_->BlockRoomKeys(state_ == kInformation);
    // The help line is stepped in the closing states too, which lets it finish sliding out.
    if (state_ != kLoading) layout_.HelpSequence().Update();
    switch (state_) {
    case kLoading:
        if (!link_->PollMusic()) state_ = kOpening;
        return;
    case kOpening:
    case kReopened:
        SyncLayout(record);
        if (layout_.State() == CPlayerMatchRoomVisual::kShown) {
            settle_ = skipDelay_ ? kSettleFrames : 0;
            state_ = kInput;
            // The room is on screen: its help line slides in (once; it stays through the
            // information view).
            if (layout_.HelpSequence().state == NetworkHelpSequenceState::kIdle) layout_.HelpSequence().RequestOpen();
        }
        return;
    case kInput: UpdateInput(record); return;
    case kInformation: {
        if (TakeCloseRequest()) return;
        SyncLayout(record);
        StepMemberWindow(record);
        // The window has slid out again: the room takes the input back at once.
        if (layout_.MemberWindow().state == CNetworkRoomVisual::kWaiting && !layout_.MemberWindow().showRequest) {
            infoOpen_ = false;
            settle_ = kSettleFrames;
            state_ = kInput;
        }
        return;
    }
    case kLeaving:
    case kClosing:
        SyncLayout(record);
        // Either end state of the visual finishes the close, and the result depends on where it
        // began: kLeaving (6) becomes kLeft (7), kClosing (8) becomes kClosed (9).
        if (layout_.State() == CPlayerMatchRoomVisual::kLeft || layout_.State() == CPlayerMatchRoomVisual::kBlack)
            state_ = state_ == kLeaving ? kLeft : kClosed;
        return;
    default: return;
    }
}

void CPlayerMatchRoomScreenProcess::Draw(const CPlayerMatchSessionRecord& record)
{
    // kClosed is not in this test, so the layout is still drawn after closing for a battle or
    // training.
    if (state_ == kIdle || state_ == kLeft) return;
    if (state_ == kLoading) link_->DrawMusicLoading();
    layout_.Draw();
    if (state_ == kLoading) return;
    // The local fighter's line to the opponent, beside its seat.
    const RoomOpponentLine& line = record.opponent;
    if (line.valid == 0) return;
    const int32_t seat = line.ownSeatFirst != 0 ? 0 : 1;
    if (record.fighters[size_t(seat)].local == 0) return;
    // The line fades with the seat's fighter card.
    const CNetworkMemberPanel& card = layout_.FighterCard(seat);
    if (card.state == CNetworkMemberPanel::kNotSetUp) return;
    // The fade alpha goes into the top byte over white: an alpha of 128 gives 0x80FFFFFF.
    const uint32_t colour = uint32_t(card.GetFadeAlpha()) << 24 | 0xFFFFFFu;
    layout_.DrawPing(seat, line.grade, line.roundTrips[0], uint32_t(line.roundTrips[1]), uint32_t(line.roundTrips[2]),
                     colour);
}
