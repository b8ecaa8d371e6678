/*
 * Runs the list of a room's members in seat order, with a guarded yes/no question for removing one
 * and a profile panel for inspecting one. Each frame the list's Update gives control to one layer:
 * an open profile, then the kick question, then the shared network dialog, and the rows themselves
 * only when none of these is up. Seats are turned into member indices through the room's play
 * order at the moment they are used, so the list follows members who come and go while it is open.
 * The kick question instead remembers whom it was opened for and gives up if that member changes.
 * How the list ended is left in closeResult, while the window fades out on its own.
 */
#include "code/scene/networkmenucs/inroom/memberlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene/networkmenucs/networkmenuresource.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/scenedlgbase.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "platform/sessions/sessionmanager.h"

namespace {

// The height the window grows to on opening; the frame is drawn with the separate height of 350
// below.
constexpr int32_t kListListHeight = 306;
constexpr int32_t kListListY = 207;
constexpr int32_t kListWindowHeight = 350;
constexpr int32_t kListMinWidth = 550;
// Row pitch shared by the names and the cursor: seat 0 is drawn at y 207, seat 8 at 207 + 8 * 32 =
// 463.
constexpr int32_t kListRowGap = 32;
// Rows run from 0 to 8, so nine fit and the cursor wraps between the two ends.
constexpr int32_t kListLastRow = 8;
// The question keeps the first 20 chars of a persona name, counted in bytes of the buffer.
constexpr int32_t kListPersonaNameChars = 20;
// The message-window kind of a yes/no question, its "no" and "yes" choices.
constexpr int32_t kListYesNoType = 2;
// One bit per pad, the lowest four set.
constexpr int32_t kListEveryPad = 0xF;
constexpr int32_t kListChoiceNo = 1, kListChoiceYes = 2;
// Kick texts: the question's lead, its tail, its second line, an empty seat.
constexpr int32_t kListKickLead = 0, kListKickTail = 1, kListKickSecondLine = 2, kListKickEmptySeat = 3;
// The key-guide rows of modes 1 and 2 and the key text of mode 5.
constexpr int32_t kListGuideView = 13, kListGuideKick = 14, kListProfileKeyText = 74;
// Over the after-battle screens the list shows its other key guides.
constexpr int32_t kListGuideViewAfterBattle = 20, kListGuideKickAfterBattle = 21;
// The session message that tells a member it was removed from the room.
constexpr int32_t kListKickSessionMessage = 0;
// The cursor animation's style (384 wide) and its offset below a row's top.
constexpr int32_t kListCursorStyle = 0;
constexpr int32_t kListCursorOffsetY = 11;
constexpr uint32_t kListNameWhite = 0xFFFFFFFFu;

// Texts are joined into a std::string, which must not be given a null pointer, so a text that was
// not found becomes an empty one.
const char* KickListText(const char* text) { return text != nullptr ? text : ""; }

// The view and kick guides depend on the mode and on NetworkKeyGuideMode: kick uses row 14
// normally and row 21 when that is non-zero. The remaining modes read the Key text table instead.
const char* ModeGuideText(int32_t mode)
{
    switch (mode) {
    case CPlayerMatchMemberList::kModeView:
        return KickListText(GetOldKeyText(NetworkKeyGuideMode() != 0 ? kListGuideViewAfterBattle : kListGuideView));
    case CPlayerMatchMemberList::kModeKick:
        return KickListText(GetOldKeyText(NetworkKeyGuideMode() != 0 ? kListGuideKickAfterBattle : kListGuideKick));
    default: return GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::Key).Text(kListProfileKeyText);
    }
}

// The member in a seat, or none when the seat is beyond the order.
uint16_t SeatMember(const CNetworkRoom& room, int32_t seat)
{
    return room.Order().MemberAt(seat);
}

}

// ---------------------------------------------------------------------------------------------
// The kick confirmation

CPlayerMatchKickDialog::CPlayerMatchKickDialog() = default;
CPlayerMatchKickDialog::~CPlayerMatchKickDialog() = default;

// Forgets the question and the member it was about. It does not close the shared network dialog of
// a refusal, so Close has to come first when that may be showing.
void CPlayerMatchKickDialog::Clear()
{
    if (dialog) dialog->Close(1);
    dialog.reset();
    state = kIdle;
    layer = 0;
    active = 0;
    answeredYes = 0;
    checkSerial = 0;
    checkAccount = 0;
    checkWord = 0;
    member = kNoRoomMember;
}

// Closes the window on screen but leaves the state as it was. The refusal is recognised by that
// state, so calling Clear before this would leave the shared dialog open.
void CPlayerMatchKickDialog::Close()
{
    if (state == kRefusal) CloseNetworkDialog();
    if (dialog) dialog->Close(1);
}

// Starts either a refusal, when the seat is the local member's own, or the yes/no question. The
// seat is resolved to a member here once; later changes of the play order do not move the question
// to someone else.
void CPlayerMatchKickDialog::Open(CNetworkRoom& room, int32_t seat, int32_t dialogLayer)
{
    Clear();
    layer = dialogLayer;
    active = 1;
    const uint16_t seatMember = SeatMember(room, seat);
    // The first test keeps an empty seat from counting as the local member's own should the local
    // index also be none.
    if (seatMember != kNoRoomMember && seatMember == room.LocalIndex()) {
        ShowNetworkDialog(kOwnSeatDialog, 0, layer);
        state = kRefusal;
        return;
    }
    dialog = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& w = *dialog;
    w.Setup(MessageKindForDialogType(kListYesNoType), 0);
    // The controlling pad answers; with none chosen every pad does, as every pad operates the
    // menus then (a question no pad could answer would never close).
    const int32_t pad = GetControllingPad();
    w.playerMask = pad >= 0 ? 0 : kListEveryPad;
    if (pad >= 0) w.SetInputOption(0, pad);
    w.layer = w.secondLayer = layer;
    // The question takes the pad above the windows under it, as the shared dialog does.
    if (layer > 0) w.PushInputLevel(layer);
    CConnectSessionMember record;
    // The serial, account and extra word are kept as they are now, for MemberUnchanged to compare
    // on each later frame.
    if (seatMember != kNoRoomMember && room.CopyRoomMemberSessionRecord(seatMember, &record)) {
        checkSerial = record.serial;
        checkAccount = record.accountId;
        checkWord = record.extraWord;
        char persona[256] = {};
        GetPersonaNameText(record.accountId, persona);
        persona[kListPersonaNameChars] = '\0';
        const std::string line = std::string(KickListText(GetKickText(kListKickLead))) + persona + KickListText(GetKickText(kListKickTail));
        w.SetMessageText(line.c_str(), 0);
        w.SetMessageText(KickListText(GetKickText(kListKickSecondLine)), 0);
    }
    // The cursor starts on "no", so a confirm pressed straight away removes nobody.
    w.SelectItemById(kListChoiceNo);
    w.Open();
    member = seatMember;
    state = kConfirming;
}

// The member index alone is not enough, as it names a row of the room that someone else may occupy
// later. All three remembered values must still match.
bool CPlayerMatchKickDialog::MemberUnchanged(const CNetworkRoom& room) const
{
    // A serial of 0 counts as no record taken at opening, so there is nothing to compare.
    if (checkSerial == 0) return true;
    CConnectSessionMember record;
    return room.CopyRoomMemberSessionRecord(member, &record) && record.serial == checkSerial &&
           record.accountId == checkAccount && record.extraWord == checkWord;
}

void CPlayerMatchKickDialog::SendKick(const CNetworkRoom& room) const
{
    (void)room.PostMemberSessionMessage(member, checkSerial, kListKickSessionMessage);
}

// True while the refusal or question is still up. After false, answeredYes holds the outcome until
// Clear, so the caller must read it first.
bool CPlayerMatchKickDialog::Update(CNetworkRoom& room)
{
    switch (state) {
    case kRefusal:
        if (StepInRoomDialog() < 0) return true;
        CloseNetworkDialog();
        state = kFinished;
        return false;
    case kConfirming: {
        // Checked before the dialog takes input, so a "yes" given in the very frame the member
        // changed is not sent.
        if (!MemberUnchanged(room)) {
            // The member left while the question was open: nothing is sent.
            dialog->Close(1);
            answeredYes = 0;
            state = kFinished;
            return false;
        }
        dialog->Update();
        // The answer is read only once the dialog has gone back to state 0.
        if (dialog->state != 0) return true;
        answeredYes = dialog->result == kListChoiceYes ? 1 : 0;
        if (answeredYes) SendKick(room);
        state = kFinished;
        return false;
    }
    default: return false;
    }
}

void DrawNetworkDialogLayer(const CPlayerMatchKickDialog& dialog)
{
    if (dialog.state == CPlayerMatchKickDialog::kRefusal) DrawNetworkDialog();
    if (dialog.state == CPlayerMatchKickDialog::kConfirming && dialog.dialog) dialog.dialog->Draw();
}

// ---------------------------------------------------------------------------------------------
// The member list

CPlayerMatchMemberList::CPlayerMatchMemberList() = default;

CPlayerMatchMemberList::~CPlayerMatchMemberList() = default;

void CPlayerMatchMemberList::Reset()
{
    window = CNetworkFadeWindow{};
    mode = 0;
    selectable = 0;
    page = 0;
    row = 0;
    closeResult = kCloseNone;
    kick.Clear();
    profile.Reset();
    cursor.animations.Finalize();
    cursor.visible = 0;
}

void CPlayerMatchMemberList::Open(int32_t openMode)
{
    // A list that is open or still fading out ignores the call. The row is not reset here, so the
    // cursor returns to where it last stood.
    if (window.state != 0) return;
    mode = openMode;
    window.state = 1;
    window.size = 0;
    window.alpha = 0.0f;
    selectable = openMode == kModeView ? 0 : 1;
    closeResult = kCloseNone;
    window.targetSize = kListListHeight;
    window.y = kListListY;
    cursor.x = 640;
    cursor.y = window.y + row * kListRowGap + kListCursorOffsetY;
    cursor.visible = 1;
    cursor.alpha = 255;
    cursor.SetStyle(kListCursorStyle);
}

void CPlayerMatchMemberList::StartClosing()
{
    window.Close();
}

// Fades the list out, but its profile and kick windows go at once. Closing the kick before
// clearing it also takes down a refusal in the shared dialog.
void CPlayerMatchMemberList::Close()
{
    profile.Reset();
    StartClosing();
    kick.Close();
    kick.Clear();
}

// The same without the fade: the window is at state 0 on return, so Open works again immediately.
void CPlayerMatchMemberList::CloseNow()
{
    if (window.state == 0) return;
    window.state = 0;
    window.size = 0;
    profile.Reset();
    kick.Close();
    kick.Clear();
}

// Steps over rows without a seat and wraps at the ends. With 3 seats, down from row 2 passes 3 to
// 8 and lands on 0; up from row 0 goes to 8 and falls to 2. With a single seat it comes back to
// the same row and returns false, so no cursor sound plays.
bool CPlayerMatchMemberList::MoveCursor(int32_t pageStep, int32_t rowStep, int32_t seatCount)
{
    // Left and right would change the page, which this list keeps at 0.
    (void)pageStep;
    if (seatCount <= 0 || rowStep == 0) return false;
    const int32_t oldRow = row;
    // At most one lap over the nine rows: a step onto a seat beyond the count repeats.
    for (int32_t tries = 0; tries <= kListLastRow; ++tries) {
        row += rowStep;
        if (row < 0) row = kListLastRow;
        if (row > kListLastRow) row = 0;
        if (page + row < seatCount) break;
    }
    return row != oldRow;
}

void CPlayerMatchMemberList::ClampRow(int32_t seatCount)
{
    if (seatCount <= 0) {
        row = 0;
        return;
    }
    // Brings the cursor back when members left: row 5 with 3 seats steps down to 2. The loop ends
    // because at least one seat exists here.
    while (page + row >= seatCount) {
        --row;
        if (row < 0) row = kListLastRow;
    }
}

// False when the seat has emptied or the panel did not open, and the caller then plays no decide
// sound.
bool CPlayerMatchMemberList::SelectMember(CNetworkRoom& room)
{
    const int32_t seat = page + row;
    if (seat >= room.Order().Count()) return false;
    profile.Reset();
    profile.layer = window.layer;
    return profile.OpenPanel(room, SeatMember(room, seat));
}

void CPlayerMatchMemberList::Update(CNetworkRoom& room)
{
    // Placed before this frame's input, so a move made below shows from the next frame.
    cursor.y = window.y + row * kListRowGap + kListCursorOffsetY;
    cursor.layer = window.layer + 1;
    cursor.Update();
    window.Update();
    if (profile.IsRunning()) {
        (void)profile.Update();
        return;
    }
    if (kick.active) {
        // The list's own input is skipped for as long as the question runs, and also in the frame
        // it ends, so the press that answered it does not act on a row as well.
        if (kick.Update(room)) return;
        // A sent kick closes the whole list; a "no", a refusal or a changed member returns to it.
        if (kick.answeredYes) {
            closeResult = kCloseKicked;
            StartClosing();
        }
        kick.Clear();
        return;
    }
    if (IsNetworkDialogActive()) {
        if (StepInRoomDialog() >= 0) CloseNetworkDialog();
        return;
    }
    const int32_t seatCount = room.Order().Count();
    ClampRow(seatCount);
    // Rows react only when the window is fully open, no close has begun and the mode allows a
    // choice. The view mode still accepts cancel, once the window is open.
    if (window.state != 2 || closeResult != kCloseNone || !selectable) {
        if (window.state == 2 && closeResult == kCloseNone) {
            CPadState pad;
            ReadMenuPad(pad);
            if (pad.IsCancelPressed()) {
                PlayCancelSe();
                closeResult = kCloseCancel;
                StartClosing();
            }
        }
        return;
    }
    CPadState pad;
    ReadMenuPad(pad);
    const int32_t direction = int32_t(pad.Direction() & 0xFF);
    const int32_t rowStep = direction == 8 ? -1 : direction == 2 ? 1 : 0;
    const int32_t pageStep = direction == 4 ? -1 : direction == 6 ? 1 : 0;
    // The cursor moves before confirm is read, so pressing both in one frame acts on the new row.
    if (MoveCursor(pageStep, rowStep, seatCount)) PlayCursorSe();
    if (pad.IsConfirm(1)) {
        // With no seat in use there is nothing to act on.
        if (seatCount <= 0) return;
        if (mode == kModeKick) {
            PlayDecideSe();
            // Ten layers up puts the question above the names and cursor, which sit one layer over
            // the window.
            kick.Open(room, page + row, window.layer + 10);
        } else if (mode == kModeProfile) {
            if (SelectMember(room)) PlayDecideSe();
        }
        return;
    }
    if (pad.IsCancelPressed()) {
        PlayCancelSe();
        closeResult = kCloseCancel;
        StartClosing();
    }
}

// The frame is drawn in every state, the rows only once it is fully open. A running profile takes
// the place of the rows.
void CPlayerMatchMemberList::Draw(const CNetworkRoom& room) const
{
    const char* guide = ModeGuideText(mode);
    // At least 550 wide, and wider when the key guide needs it.
    const int32_t width = std::max(kListMinWidth, GetNetworkMenuTextWidth(guide));
    window.Draw("", guide, 2, width, kListWindowHeight);
    if (kick.active) DrawNetworkDialogLayer(kick);
    if (profile.IsRunning()) {
        profile.Draw();
        return;
    }
    if (window.state != 2) return;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const int32_t y = window.y + seat * kListRowGap;
        const uint16_t member = seat < room.Order().Count() ? SeatMember(room, seat) : kNoRoomMember;
        CConnectSessionMember record;
        // A session record gives the display name by account. A member without one falls back to
        // the name in its room profile, and a seat past the count shows the empty-seat text.
        if (member < kRoomRows && room.CopyRoomMemberSessionRecord(member, &record)) {
            // The member's display name, the local member's in the highlight colour.
            CNetworkPlayerNameInfo name;
            name.valid = true;
            name.userId = record.accountId;
            name.highlight = member == room.LocalIndex();
            const int32_t width = GetPlayerNameTextWidth(&name.userId);
            // Centred on x 640 by hand: a name 200 wide starts at 540.
            DrawPlayerNameText(640 - width / 2, y, name, kListNameWhite, window.layer + 1);
        } else if (member < kRoomRows) {
            DrawNetworkMenuTextCentered(640, y, room.Profile(member).name, window.layer + 1);
        } else {
            DrawNetworkMenuTextCentered(640, y, KickListText(GetKickText(kListKickEmptySeat)), window.layer + 1);
        }
    }
    // The view mode has no choice to make, so its cursor is never shown although it is still
    // stepped.
    if (selectable) cursor.Render();
}
