/*
 * Steps one fighter's entry prompt as a state machine, one Update per frame. The idle state waits
 * until the room asks for an entry and both seats are filled, then remembers the opponent and the
 * local seat. Later frames compare the room's current order with those two values, and a mismatch
 * during the match-up drops the shared matching dialog and leads through a notice to the closing
 * state. The normal path goes from question to match-up, seat request, ready count, fade and
 * loading. Reset has to run first, because a cleared dialog ignores Update.
 */
#include "code/scene/networkmenucs/inroom/entrydialog.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingdialog.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/sceneproc/loading/nowloading.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"

namespace {

// Rows of the player-match texts and the key texts.
constexpr int32_t kEntryTitleText = 47, kEntryBodyKeyText = 82, kEntryOpponentLeftText = 48,
                  kEntrySeatChangedText = 62, kEntryLeftSeatsText = 49, kEntryClosingText = 50;
constexpr int kEntryConfirmButton = 8;
// Seat request arguments: no claim, enter, decline.
constexpr uint8_t kEntrySeatNone = 0, kEntrySeatEnter = 1, kEntrySeatDecline = 2;

const char* PlayerMatchText(int32_t row)
{
    return GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::PlayerMatch).Text(row);
}

// The match-up recounts this on each of its frames, so the number in the matching dialog follows
// members who join or leave meanwhile.
int32_t RoomMembersInUse(const CNetworkRoom& room)
{
    int32_t members = 0;
    for (int32_t row = 0; row < kRoomRows; ++row)
        if (room.Row(row).InUse()) ++members;
    return members;
}

// The local member is in the room whatever its own row says; the others by their rows.
bool MemberConnected(const CNetworkRoom& room, uint16_t member)
{
    // The range test comes first because the member number is used as a row index just below.
    if (member >= kRoomRows) return false;
    return member == room.LocalIndex() || room.Row(member).State() == CRoomMemberConnection::kConnected;
}

}  // namespace

// With ownSeat back at kNone (65535), SeatsUnchanged fails until a new entry has recorded a seat.
void CPlayerMatchEntryDialog::Clear()
{
    window.ReleaseResources();
    window.Reset();
    state = kOff;
    layer = 0;
    active = battleStarted = 0;
    opponent = ownSeat = kNone;
    noticeFrames = shownFrames = 0;
}

void CPlayerMatchEntryDialog::Reset()
{
    Clear();
    layer = kLayer;
    active = 1;
    state = kIdle;
}

// A null body gives a notice with a title alone. The window takes the layer member, which Clear
// sets to 0 and Reset to kLayer.
void CPlayerMatchEntryDialog::OpenWindow(MatchWindowClose mode, int32_t titleRow, const char* body)
{
    window.Reset();
    window.Open(mode, PlayerMatchText(titleRow), body, layer);
}

void CPlayerMatchEntryDialog::StartNowLoading()
{
    SetNowLoadingMessage(kLayer);
    SetNowLoadingPriority(kLayer);
}

// The opponent may stand anywhere in the order here; SeatsUnchanged looks at the seat itself. A
// sit-out mark on either seat fails the check, the local one included.
bool CPlayerMatchEntryDialog::OpponentStillThere(const CNetworkRoom& room) const
{
    const CRoomMatchOrder& order = room.Order();
    return order.OrderPosition(opponent) >= 0 && !order.SitOutMark(0) && !order.SitOutMark(1);
}

// The other seat may be empty or still hold the remembered opponent, but not a third member.
// Refusing ownSeat above 1 first keeps 1 - ownSeat at 0 or 1.
bool CPlayerMatchEntryDialog::SeatsUnchanged(const CNetworkRoom& room) const
{
    const CRoomMatchOrder& order = room.Order();
    if (ownSeat > 1 || order.MemberAt(ownSeat) != room.LocalIndex()) return false;
    const uint16_t other = order.MemberAt(1 - ownSeat);
    return other == kNoRoomMember || other == opponent;
}

// A member who has already lost its seat sends nothing, so Abandon can call this whatever the
// reason for giving up.
void CPlayerMatchEntryDialog::SendSeatIfFighter(CNetworkRoom& room, uint8_t argument)
{
    if (room.Flags().entryRequired && room.Order().PlayerSlot(room.LocalIndex()) >= 0) room.SendToRoomHost(argument);
}

void CPlayerMatchEntryDialog::Abandon(CNetworkRoom& room, int32_t noticeRow, int32_t nextState)
{
    GetMatchingDialog().Reset();
    SendSeatIfFighter(room, kEntrySeatNone);
    OpenWindow(MatchWindowClose::kAfterDelay, noticeRow, nullptr);
    state = nextState;
}

// On false the state has already moved to a notice, so the caller must leave at once. The opponent
// is tested first and therefore decides the notice when both checks fail.
bool CPlayerMatchEntryDialog::CheckMatchup(CNetworkRoom& room)
{
    if (!OpponentStillThere(room)) {
        Abandon(room, kEntryOpponentLeftText, kOpponentLeft);
        return false;
    }
    if (!SeatsUnchanged(room)) {
        const bool fighter = room.Order().PlayerSlot(room.LocalIndex()) >= 0;
        Abandon(room, fighter ? kEntrySeatChangedText : kEntryLeftSeatsText, kNotice);
        return false;
    }
    return true;
}

// Counted from noticeFrames 0, the first 300 ready calls return false and the 301st starts the
// fade. On true the state is already kFading, and callers must not overwrite it.
bool CPlayerMatchEntryDialog::ReadyWait(const CNetworkRoom& room)
{
    if (!room.Order().AllReady()) return false;
    // The ready effects' end is not waited for: the fade starts after the ready frames.
    if (++noticeFrames <= kReadyFrames) return false;
    ScreenFade& fade = GetScreenFade();
    fade.fromAlpha = 0;
    fade.toAlpha = 255;
    StartScreenFade(kFadeFrames);
    SetScreenFadeLayer(kFadeLayer);
    state = kFading;
    return true;
}

// Relies on ownSeat recorded by the idle state: seat 1 becomes side 1, anything else side 0.
void CPlayerMatchEntryDialog::StartMatchup(CNetworkRoom& room)
{
    CNetworkMatchingDialog& dialog = GetMatchingDialog();
    dialog.Reset();
    dialog.StartForPlayerMatch(RoomMembersInUse(room));
    dialog.localSide = ownSeat == 1 ? 1 : 0;
    state = kMatchup;
}

// Serves two states: kMatchup passes false and acts on the dialog's result, while kWaitingOther
// passes true and offers the withdrawal instead.
void CPlayerMatchEntryDialog::StepMatchup(CNetworkRoom& room, bool cancelAllowed)
{
    (void)window.Update();
    if (!CheckMatchup(room)) return;
    CNetworkMatchingDialog& dialog = GetMatchingDialog();
    const CRoomMatchOrder& order = room.Order();
    dialog.roomMembers = RoomMembersInUse(room);
    dialog.ready[0] = order.SlotReady(0) ? 1 : 0;
    dialog.ready[1] = order.SlotReady(1) ? 1 : 0;
    dialog.Update();
    if (ReadyWait(room)) return;
    const int32_t slot = order.PlayerSlot(room.LocalIndex());
    if (cancelAllowed) {
        CPadState pad;
        ReadMenuPadInput(pad);
        // While the other fighter decides, left and right change the menu number the help shows.
        AdjustMenuNumberSetting(pad);
        // The slot test must stay in front: for a member without a seat, slot is -1 and 1 - slot
        // would be 2. Withdrawing is possible while the local fighter is ready and the other one
        // is not.
        if (slot >= 0 && order.SlotReady(slot) && !order.SlotReady(1 - slot) && pad.IsCancelPressed()) {
            dialog.ReturnToChoice();
            SendSeatIfFighter(room, kEntrySeatNone);
            StartNowLoading();
            state = kWithdrawing;
        }
        return;
    }
    // A fighter whose slot is already marked ready has answered, so a finished dialog must not
    // send a second request.
    if (slot >= 0 && order.SlotReady(slot)) return;
    if (dialog.state != CNetworkMatchingDialog::kFinished) return;
    switch (dialog.result) {
    case CNetworkMatchingDialog::kResultFirst:
        SendSeatIfFighter(room, kEntrySeatEnter);
        // The idle state does not prompt while entrySent is set, so this answer is not asked for
        // again.
        if (room.Flags().entryRequired && slot >= 0) room.Flags().entrySent = 1;
        StartNowLoading();
        state = kSending;
        break;
    case CNetworkMatchingDialog::kResultSecond:
        SendSeatIfFighter(room, kEntrySeatDecline);
        dialog.Reset();
        // StepClosing needs both counters at zero, and noticeFrames may still hold ready frames
        // from ReadyWait.
        noticeFrames = shownFrames = 0;
        state = kClosing;
        break;
    case CNetworkMatchingDialog::kResultCancel:
        dialog.Reset();
        battleStarted = 0;
        state = kFinished;
        break;
    default: break;
    }
}

// The first 30 calls pass without a window and the 30th opens it. After that, a seat request still
// under way keeps the notice from being closed, even when it has been shown for 30 frames.
void CPlayerMatchEntryDialog::StepClosing(CNetworkRoom& room)
{
    if (noticeFrames < kClosingDelay) {
        if (++noticeFrames == kClosingDelay) OpenWindow(MatchWindowClose::kWhenAsked, kEntryClosingText, nullptr);
        return;
    }
    const bool shown = window.Update();
    if (shown) ++shownFrames;
    if (room.Flags().pendingReadyRequest) return;
    if (shownFrames >= kClosingShown) window.RequestClose();
    if (shown) return;
    window.ReleaseResources();
    window.Reset();
    battleStarted = 0;
    state = kFinished;
}

// The result tells whether the dialog is still at work. After it turns false, battleStarted
// separates an entry that leads into the battle from one that ended without it.
bool CPlayerMatchEntryDialog::Update(CNetworkRoom& room, bool busy)
{
    const RoomMatchFlags& flags = room.Flags();
    const CRoomMatchOrder& order = room.Order();
    switch (state) {
    case kIdle: {
        const int32_t seat = order.PlayerSlot(room.LocalIndex());
        const uint16_t first = order.MemberAt(0), second = order.MemberAt(1);
        if (flags.entryPromptEnabled != 1 || !flags.entryRequired || flags.entrySent) break;
        if (seat < 0 || flags.pendingReadyRequest) break;
        if (!MemberConnected(room, first) || !MemberConnected(room, second) || order.SitOutMark(0) || order.SitOutMark(1)) break;
        // With the local fighter on seat 0 the opponent is the second member, otherwise the first.
        // Both values stay fixed as the reference for the later checks.
        opponent = seat == 0 ? second : first;
        ownSeat = uint16_t(seat);
        OpenWindow(MatchWindowClose::kWhenAsked, kEntryTitleText, GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::Key).Text(kEntryBodyKeyText));
        state = kAsking;
        break;
    }
    case kAsking: {
        (void)window.Update();
        if (!OpponentStillThere(room) || !SeatsUnchanged(room)) window.RequestClose();
        // The question is dropped while something else is up. kPaused later returns to kIdle,
        // which tests all the conditions again before it asks anew.
        if (busy) {
            window.RequestClose();
            state = kPaused;
            break;
        }
        CPadState pad;
        ReadMenuPadInput(pad);
        const uint32_t direction = pad.Direction() & 0xFF;
        // The button press counts only together with direction 2 or 8; the button alone leaves the
        // question open.
        if ((pad.Button(kEntryConfirmButton) & kPadButtonPressed) != 0 && (direction == 2 || direction == 8)) {
            StartMatchup(room);
            window.RequestClose();
        }
        break;
    }
    case kPaused:
        (void)window.Update();
        if (!busy) state = kIdle;
        break;
    case kMatchup: StepMatchup(room, false); break;
    case kSending:
        (void)window.Update();
        UpdateSharedNowLoading();
        if (!flags.pendingReadyRequest) state = kWaitingOther;
        break;
    case kWaitingOther: StepMatchup(room, true); break;
    case kOpponentLeft:
    case kNotice:
        if (window.Update()) break;
        window.ReleaseResources();
        window.Reset();
        noticeFrames = shownFrames = 0;
        state = kClosing;
        break;
    case kWithdrawing:
        (void)window.Update();
        UpdateSharedNowLoading();
        // ReadyWait must be called inside the condition: when it starts the fade it sets kFading,
        // which the return to kMatchup would otherwise replace.
        if (!flags.pendingReadyRequest && !ReadyWait(room)) state = kMatchup;
        break;
    case kClosing: StepClosing(room); break;
    case kFading:
        StepScreenFade();
        if (IsScreenFading()) break;
        StartNowLoading();
        state = kLoading;
        break;
    case kLoading:
        UpdateSharedNowLoading();
        GetMatchingDialog().Reset();
        // Loading lasts a single Update. These flags stop the idle state from prompting again for
        // the same match.
        room.Flags().entrySent = 1;
        room.Flags().entryRequired = 0;
        battleStarted = 1;
        state = kFinished;
        break;
    default: break;
    }
    return state >= kIdle && state < kFinished;
}

void CPlayerMatchEntryDialog::Draw()
{
    if (window.active && IsNetworkPanelOnScreen(window.state)) window.Draw();
    // The match-up's snapshot: the opponent's ready mark and its sound.
    if (state >= kMatchup && state <= kLoading && GetMatchingDialog().IsOpen()) (void)GetMatchingDialog().TakeSnapshot();
    switch (state) {
    case kSending:
    case kWithdrawing: DrawSharedNowLoading(); break;
    case kFading: DrawScreenFade(); break;
    case kLoading:
        DrawScreenFade();
        DrawSharedNowLoading();
        break;
    case kFinished:
        // The fade is still drawn after the end, so the room does not show through before the
        // battle takes over.
        if (battleStarted) DrawScreenFade();
        break;
    default: break;
    }
}
