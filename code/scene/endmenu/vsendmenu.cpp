/*
 * Runs the menu after a versus match, from the players' choices to the code that says where the
 * game goes next. CEndMenuStep::Update is called once a frame: the first call after Enter builds
 * the menu, and later calls run the countdown, the replay save menu and then the menu itself. A
 * window that takes a choice waits until the menu closes both windows together, and its result
 * appears only once it has faded out. The step then joins the results into one decision, tells the
 * session or room, and returns a leave code; it returns 0 while the menu or a replay save is still
 * going on.
 */
#include "code/scene/endmenu/vsendmenu.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/playerresult/playerunlocks.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/endmenu/vsrepsavemenu.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padinput.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "base/bytestream.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/transport/reliablechannel.h"
#include "network/room/roombattle.h"
#include "network/transport/waitcounter.h"

using bytes::LoadU32LE;
using bytes::StoreU16BE;
using bytes::StoreU16LE;
using bytes::StoreU32BE;
using bytes::StoreU32LE;

namespace {

void PlayMenuSe(int32_t element) { CSoundEffect_Manager::Play("normal_se", element); }

// The input of one frame, joined from the pads a window reads; the defaults mean that nothing was
// pressed.
struct WindowPress {
    int32_t direction = 0;  // numpad direction entered this frame
    bool decide = false;
    bool cancel = false;
};

// The pads a window reads: online the local player's pad only; offline every pad during a replay,
// the window's own side in the two-window kinds, both sides in the single-window kinds.
WindowPress ReadWindowPads(const CVsEndMenu& menu, int32_t side)
{
    int32_t sides[2] = {side, -1};
    int32_t count = 1;
    // The results screens of a room read both sides although the match is online. The two windows
    // of kind 5 therefore see the same press and close together.
    const bool roomResults = menu.match.networkKind == 2 && (menu.kind == 1 || menu.kind == 5);
    if (menu.match.networkKind != 0 && !roomResults) {
        sides[0] = menu.match.localSide;
    } else if (roomResults || menu.kind == 0 || menu.kind == 1) {
        sides[0] = 0;
        sides[1] = 1;
        count = 2;
    }
    std::array<int32_t, 4> pads{};
    int32_t padCount = 0;
    if (menu.replayOnly && menu.match.networkKind == 0) {
        for (int32_t p = 0; p < 4; ++p) pads[size_t(padCount++)] = p;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t pad = GetPlayerPad(sides[i]);
            // Only pads 0..3 are kept, so a side without such a pad adds nothing and the press
            // stays empty.
            if (pad >= 0 && pad < 4) pads[size_t(padCount++)] = pad;
        }
    }
    WindowPress press;
    for (int32_t i = 0; i < padCount; ++i) {
        CPadState s;
        s.ReadPad(pads[size_t(i)], 0);
        if (s.IsEmpty()) continue;
        const int32_t dir = int32_t(DirectionByte(s.Direction(), 1));
        // The first pad with a direction sets it, so two pads pushing opposite ways do not cancel
        // out. Decide and cancel count from whichever pad gives them.
        if (press.direction == 0 && dir != kNoDirectionEdge) press.direction = dir;
        press.decide = press.decide || s.IsConfirm(1);
        press.cancel = press.cancel || s.IsCancelPressed();
    }
    return press;
}

// The id, not the position in the list, is what Decide and the online messages carry, since the
// same choice can stand at different positions in different kinds.
void AddItem(CSceneDlgItemList& items, int32_t text, int32_t subText, int32_t id)
{
    CSceneDlgItem item;
    item.SetText(GetSysString(text));
    item.SetSubText(GetSysString(subText));
    item.id = id;
    items.Add(item);
}

}  // namespace

// ---- windows ------------------------------------------------------------------------------------

void EndMenuWindow::Step()
{
    // The usual path is 2 (fade in), 3 (input), 4 (decided), 5 (fade out), 0. State 4 has no case,
    // so a decided window holds still until Close moves it on. Windows without items go from 3
    // through 7 to 5 by themselves.
    switch (state) {
    case 2:
        // A linear fade over eight frames: frame 4 gives 4 * 255 / 8 = 127.
        windowAlpha = frame * 255 / 8;
        if (frame >= 8) {
            windowAlpha = 255;
            SetState(3);
            open = 1;
        }
        break;
    case 3:
        HandleInput();
        break;
    case 5:
        open = 0;
        windowAlpha = 255 - frame * 255 / 8;
        if (frame >= 8) {
            // The result is the chosen id plus one, which leaves 0 free to mean "not finished": id
            // 0 gives 1 and id 2 gives 3. A window that takes no part keeps its own value.
            if (Participates()) result = chosenId > 2 ? 3 : chosenId + 1;
            windowAlpha = highlightAlpha = 0;
            SetState(0);
        }
        break;
    case 7:
        if (frame >= 0) SetState(5);
        break;
    case 8:
        result = 3;
        SetState(0);
        break;
    default:
        break;
    }
}

// Offline both windows are local. Online only the window on the local side is, and this is what
// keeps a peer's choice from being sent back to the peer.
bool EndMenuWindow::IsLocal() const
{
    if (!owner || owner->match.networkKind == 0) return true;
    // A room spectator has no window of its own.
    if (owner->match.networkKind == 2 && owner->match.memberIndex < 0) return false;
    return side == owner->match.localSide;
}

// Takes a choice from the pads, from the peer or from the countdown. It refuses a disabled rematch
// and ids outside 0..2, such as the -1 passed when the cursor has no item. SendChoice ignores
// windows that are not local, so a mirrored choice is shown without being sent.
bool EndMenuWindow::Decide(int32_t id)
{
    if (!owner) return false;
    CVsEndMenu& menu = *owner;
    if (id == kEndMenuRematch && menu.rematchDisabled) return false;
    if (id < 0 || id > 2) return false;
    decided = 1;
    chosenId = id;
    SetState(4);
    PlayMenuSe(kSeDecide);
    SendChoice(id);
    if (menu.match.networkKind != 0 && IsLocal()) {
        // CEndMenuStep::Update turns this request into its menu lock, after which no new replay
        // save is opened.
        menu.lockRequested = 1;
        // The player has chosen: the upload question an automatic save waits with is withdrawn.
        if (menu.UploadPressAwaited()) menu.saveMenu->CancelQuestion();
    }
    return true;
}

void EndMenuWindow::HandleInput()
{
    if (!owner || !Participates()) return;
    CVsEndMenu& menu = *owner;
    const bool online = menu.match.networkKind != 0;
    const bool itemless = kind == 1 || kind == 5;
    if (online && !IsLocal() && !itemless) {
        // The peer's window shows the peer's choice (in a room, the room's choice table); a rank
        // peer that left has left the menu too.
        int32_t id = -1;
        if (menu.match.networkKind == 2) id = RoomMemberChoice(side);
        else id = PeerLeftMatch() ? kEndMenuLeave : PeerEndMenuChoice();
        // A negative id means the other side has not chosen yet, so the window keeps waiting.
        if (id < 0) return;
        for (int32_t i = 0; i < menu.items.Count(); ++i) {
            const CSceneDlgItem* item = menu.items.At(i);
            if (!item || item->id != id) continue;
            if (cursor != i) PlayMenuSe(kSeCursor);
            cursor = i;
        }
        Decide(id);
        return;
    }
    // This stands before the input checks below, so running out of time needs no press. A save
    // menu that is open without a pending automatic save holds it back, because inputOn is then 0.
    if (online && !itemless && menu.countdownExpired && (menu.inputOn || menu.autoSavePending)) {
        // The countdown ran out: this player leaves.
        Decide(kEndMenuLeave);
        return;
    }
    // While an automatic save waits for its upload press the windows keep their input.
    if (!(menu.inputOn || menu.UploadPressAwaited()) || frame <= 30 || menu.extraMenuOpen) return;
    if (itemless) {
        // Without items any press ends the results, also a room spectator's when its time is up.
        const WindowPress press = ReadWindowPads(menu, side);
        if (menu.countdownExpired || press.decide || press.cancel) {
            // These kinds do not go through Close, so the window records its choice and starts its
            // own way out here.
            decided = 1;
            chosenId = kEndMenuLeave;
            SetState(7);
        }
        return;
    }
    if (online && !IsLocal()) return;
    const WindowPress press = ReadWindowPads(menu, side);
    const int32_t count = menu.items.Count();
    // Decide is tested before the direction, so a frame with both takes the item under the cursor
    // without moving first.
    if (press.decide) {
        const CSceneDlgItem* item = menu.items.At(cursor);
        Decide(item ? item->id : -1);
        return;
    }
    if (count > 0 && (press.direction == 8 || press.direction == 2)) {
        const int32_t old = cursor;
        // Up adds count - 1 so that the sum never goes negative before the modulo: with three
        // items, up from 0 gives 2 and down from 2 gives 0. With one item the cursor stays and no
        // sound plays. The test for count > 0 prevents a division by zero.
        cursor = (cursor + (press.direction == 8 ? count - 1 : 1)) % count;
        if (cursor != old) PlayMenuSe(kSeCursor);
    }
}

void EndMenuWindow::SendChoice(int32_t id)
{
    if (!owner || owner->match.networkKind == 0 || !IsLocal()) return;
    if (owner->match.networkKind == 2) {
        // The owner keeps the room's choice table itself and tells the members; a member tells the
        // owner. The decision with its side follows while the link to the owner is at most a
        // quarter full.
        SendRoomMemberChoice(id);
        SendRoomMemberDecision(side, id);
        return;
    }
    // The choice goes to the peer, which acknowledges it; the second message follows while the
    // channel's send queue is at most a quarter full.
    SendMatchValue(kMsgMatchValueA, uint32_t(id));
    const CReliableChannel& channel = GetMatchChannel();
    // When the queue is fuller the second message is skipped and not tried again here, so the peer
    // can get the first without the second.
    if (channel.UnacknowledgedCount() <= channel.Window() / 4) SendMatchValue(kMsgMatchValueB, uint32_t(id));
}

int32_t PeerEndMenuChoice() { return GetMatchSession().valueA; }
bool PeerAcknowledgedChoice() { return GetMatchSession().valueAAcknowledged != 0; }

// True when the opponent has quit or the session is failed, in error or idle. HandleInput then
// shows the peer's choice as "leave", and IsFinished stops waiting for the peer's window and
// acknowledgement.
bool PeerLeftMatch()
{
    const MatchSession& s = GetMatchSession();
    return s.opponentQuit != 0 || s.state == kMatchFailed || s.state == kMatchError || s.state == kMatchIdle;
}

// ---- the menu -----------------------------------------------------------------------------------

CVsEndMenu::CVsEndMenu() { SetKind(0); }

CVsEndMenu::~CVsEndMenu()
{
    for (CSceneDlgCursor& c : cursors) c.animations.Finalize();
    for (PLAYER_PLATE& plate : plates) plate.ReleaseLayers();
}

void CVsEndMenu::LoadResultPlates()
{
    // A side whose player has no card (a guest or the computer) shows no plate: its plate never
    // becomes ready.
    for (int32_t side = 0; side < 2; ++side) {
        PLAYER_PLATE& plate = plates[size_t(side)];
        plate.side = side;
        plate.owner = side;
        plate.network = match.networkKind != 0 ? 1 : 0;
        plate.LoadLayers(GetPcInfo(side).chara);
    }
}

// Replaces both windows with fresh ones, so earlier choices, cursors and results are lost. Create
// must therefore take computer sides out after this call, not before. The windows point back at
// this menu, so it must stay at its address while they are in use.
void CVsEndMenu::SetKind(int32_t newKind)
{
    kind = newKind;
    for (int32_t i = 0; i < 2; ++i) {
        EndMenuWindow& w = windows[size_t(i)];
        w = EndMenuWindow{};
        w.owner = this;
        w.side = i;
        w.kind = newKind;
    }
    inputOn = 1;
    // Kinds 0 and 1 have a single window; the result of -1 takes the second one out of the choice.
    if (newKind == 0 || newKind == 1) windows[1].result = -1;
}

// Kinds 1 and 5 get no items, which matches the windows that close on any press. The match data
// and seriesDecided must be set beforehand, because kinds 3 and 4 choose their items from them.
int CVsEndMenu::BuildItems()
{
    items.DeleteAll();
    switch (kind) {
    case 0:
    case 2:
        AddItem(items, 53, 54, kEndMenuRematch);
        AddItem(items, 55, 56, kEndMenuCharaSelect);
        AddItem(items, 57, 58, kEndMenuLeave);
        break;
    case 3:
        // A decided series (a side with two wins) goes on as the next series match.
        if (seriesDecided != 0) AddItem(items, 63, 64, kEndMenuCharaSelect);
        else AddItem(items, 53, 54, kEndMenuRematch);
        AddItem(items, 61, 62, kEndMenuLeave);
        break;
    case 4:
        AddItem(items, 53, 54, kEndMenuRematch);
        if ((match.roomFlags & kRoomFlagNoLeaveItem) == 0) AddItem(items, 59, 60, kEndMenuLeave);
        break;
    default:
        break;
    }
    itemsBuilt = 1;
    return 1;
}

// Sends both windows into their fade at once, including one that never decided. Setting ended also
// stops Update from judging the choices again while they fade.
void CVsEndMenu::Close()
{
    if (ended) return;
    ended = 1;
    for (EndMenuWindow& w : windows) w.SetState(5);
}

void CVsEndMenu::CloseWhenAllowed()
{
    if (match.networkKind != 0 && (kind == 3 || kind == 4)) {
        // This counts calls, not frames since the menu opened: the first 89 calls return and the
        // 90th closes. The wait therefore starts when the choices allow closing.
        if (++frames < 90) return;
    }
    Close();
}

// Called again on each frame while "leave" stands. Offline the first call opens the question and
// later calls poll it; online there is no question and only the minimum wait applies.
void CVsEndMenu::ConfirmStep(const std::array<bool, 2>& choseLeave)
{
    if (match.networkKind != 0) {
        CloseWhenAllowed();
        return;
    }
    if (confirm) {
        // 0 means the question is still open, 2 is a yes, and other results count as a no.
        if (confirm->result == 0) return;
        const bool accepted = confirm->result == 2;
        confirm.reset();
        if (accepted) {
            Close();
            return;
        }
        // A refusal clears both taking-part windows, so a side that had picked something else has
        // to choose again too.
        for (EndMenuWindow& w : windows) {
            if (!w.Participates()) continue;
            w.decided = 0;
            w.SetState(3);
        }
        inputOn = 1;
        return;
    }
    // With input off the windows ignore the pads and the step driver opens no replay save behind
    // the question.
    inputOn = 0;
    confirm = std::make_unique<CSceneMessageDlg>();
    confirm->Setup(0, 1);
    const bool twoWindows = kind >= 2 && kind <= 4;
    for (int32_t i = 0; i < 2; ++i) {
        // If only side 1 chose to leave, choseLeave is {false, true} and the option is set for
        // side 1 alone. With a single window it is set for both sides.
        if (!twoWindows || choseLeave[size_t(i)]) confirm->SetInputOption(0, i);
    }
    confirm->layer = layer + 1;
    confirm->SetMessageText(GetSysString(kind == 3 ? 18 : kind == 4 ? 19 : 14), 0);
    confirm->Open();
    PlayMenuSe(kSeDecide);
}

void CVsEndMenu::Update()
{
    for (EndMenuWindow& w : windows) {
        ++w.frame;
        if (GetInputLockLevel() == 0) ++w.unlockedFrames;
        // Steps of 31 reach 248 after eight frames and are held to 255 on the ninth. The step
        // driver waits for exactly 255 before it reads the save press.
        w.highlightAlpha = w.open ? std::min(w.highlightAlpha + 31, 255) : std::max(w.highlightAlpha - 31, 0);
        // The windows step before the choices are judged below, so a choice made in this frame
        // already counts in this frame.
        w.Step();
    }
    if (confirm) confirm->Update();
    if (kind != 1 && kind != 5 && !ended) {
        if (kind >= 2 && kind <= 4) {
            // The highest chosen id wins, so ids 0 and 1 together give 1. Comparing it with
            // kEndMenuLeave finds a "leave" on either side only while that id is the largest.
            int32_t highest = -1;
            bool undecided = false;
            std::array<bool, 2> choseLeave{};
            for (size_t i = 0; i < 2; ++i) {
                const EndMenuWindow& w = windows[i];
                if (!w.Participates()) continue;
                if (!w.decided) {
                    undecided = true;
                    continue;
                }
                highest = std::max(highest, w.chosenId);
                choseLeave[i] = w.chosenId == kEndMenuLeave;
            }
            // The mask keeps the index at 0 or 1 even for a negative side.
            const EndMenuWindow& local = windows[size_t(match.localSide & 1)];
            const bool localLeaves = local.Participates() && local.decided && local.chosenId == kEndMenuLeave;
            // Offline one "leave" brings up the question at once, without waiting for the other
            // side to choose.
            if (match.networkKind == 0 && highest == kEndMenuLeave) {
                ConfirmStep(choseLeave);
            } else if (match.networkKind == 1 && localLeaves) {
                // In a rank session only this player's own "leave" closes the menu early.
                ConfirmStep(choseLeave);
            } else if (!undecided) {
                // In a room this point needs both fighters' choices, so one fighter's "leave"
                // alone does not close the menu.
                if (highest == kEndMenuLeave) ConfirmStep(choseLeave);
                else CloseWhenAllowed();
            }
        } else if (kind == 0 && windows[0].decided) {
            if (windows[0].chosenId == kEndMenuLeave) ConfirmStep({true, false});
            else CloseWhenAllowed();
        }
    }
    if (IsFinished()) {
        // IsFinished stays true from here on, so this block runs again on later updates and its
        // steps must bear being repeated.
        finished = 1;
        confirm.reset();
        items.DeleteAll();
        for (CSceneDlgCursor& c : cursors) c.animations.Finalize();
        frames = 0;
        itemsBuilt = 0;
    }
    for (CSceneDlgCursor& c : cursors) c.Update();
}

bool CVsEndMenu::UploadPressAwaited() const
{
    return autoSavePending != 0 && saveMenu != nullptr && saveMenu->state == 5;
}

bool CVsEndMenu::IsFinished() const
{
    // The stored flag has to be tested first: Update sets frames back to 0 on finishing, and the
    // 90-frame tests below would then fail.
    if (finished) return true;
    for (const EndMenuWindow& w : windows) {
        // Results other than 0 count as finished, including the -1 of a window that takes no part.
        if (w.result != 0) continue;
        // In a rank session the window of a peer that left counts as finished.
        if (match.networkKind == 1 && !w.IsLocal() && PeerLeftMatch()) continue;
        return false;
    }
    // Online the menu stays at least 90 frames; a rank session also waits for the peer to take
    // this side's choice (or to be gone).
    if (match.networkKind == 1 && kind == 3) return frames >= 90 && (PeerAcknowledgedChoice() || PeerLeftMatch());
    if (match.networkKind == 2 && kind == 4) return frames >= 90;
    return true;
}

// Gives the chosen id, or -1 while a choice is still open. These ids are one lower than the window
// results from which CEndMenuStep::Update makes its decision.
int32_t CVsEndMenu::GetDecision() const
{
    if (kind >= 2 && kind <= 4) {
        int32_t highest = -1;
        for (const EndMenuWindow& w : windows) {
            if (!w.Participates()) continue;
            if (!w.decided) return -1;
            highest = std::max(highest, w.chosenId);
        }
        return highest;
    }
    return windows[0].decided ? windows[0].chosenId : -1;
}

// ---- the step driver ----------------------------------------------------------------------------

CEndMenuStep::CEndMenuStep() = default;
CEndMenuStep::~CEndMenuStep() = default;

// Only stores the match and marks the step as entered; the menu is built on the next Update.
void CEndMenuStep::Enter(const END_MENU_MATCH& match)
{
    match_ = match;
    stepEntered_ = 1;
    decision_ = -1;
}

void CEndMenuStep::Release()
{
    // The menu goes first because it holds a plain pointer to the save menu.
    menu_.reset();
    saveMenu_.reset();
}

// 0 stands for replay playback, 1 for an offline match and 2 for an online one; playback is tested
// first and so wins over the other two.
int32_t CEndMenuStep::SaveKind() const
{
    if (match_.replayPlayback) return 0;
    return match_.networkKind != 0 ? 2 : 1;
}

// One bit per pad: 15 is pads 0..3, 3 is pads 0 and 1, and online a local pad 2 gives 1 << 2 = 4.
int32_t CEndMenuStep::SavePadMask() const
{
    if (match_.replayPlayback) return 15;
    return match_.networkKind != 0 ? 1 << LocalPad() : 3;
}

int32_t CEndMenuStep::LocalPad() const
{
    const int32_t pad = GetPlayerPad(match_.localSide);
    // Falling back to pad 0 keeps the shift in SavePadMask within the four pads.
    return pad >= 0 && pad < 4 ? pad : 0;
}

void CEndMenuStep::Create()
{
    // -1 means no countdown: Update lowers only values above 0 and expires the menu only at
    // exactly 0.
    countdown_ = -1;
    Release();
    const bool roomSpectator = match_.networkKind == 2 && match_.memberIndex < 0;
    // The lock keeps the replay save from being opened or offered, here for a room spectator
    // without the spectator flag.
    menuLock_ = roomSpectator && !match_.roomSpectatorFlag ? 1 : 0;
    autoSavePending_ = 0;
    menu_ = std::make_unique<CVsEndMenu>();
    menu_->match = match_;
    int32_t kind = 2;
    // An online win of a fighting member.
    const bool localMember = match_.networkKind == 1 || (match_.networkKind == 2 && match_.memberIndex >= 0);
    if (!match_.cpuVsCpu && localMember && match_.winnerSide >= 0 && match_.winnerSide == match_.localSide &&
        !match_.achievementsBlocked)
        UnlockAchievement(26);
    if (match_.cpuVsCpu) {
        kind = 1;
    } else if (match_.networkKind == 1) {
        kind = 3;
        countdown_ = 900;
    } else if (match_.networkKind == 2) {
        // The room's series decides: while it runs the fighters choose; once it is over the
        // results are shown (kind 5 when the room has a series limit).
        if (match_.roomSeriesRunning) {
            kind = 4;
            countdown_ = roomSpectator ? 120 : 900;
        } else {
            kind = match_.roomSeriesLimit > 0 ? 5 : 1;
            countdown_ = roomSpectator ? 120 : 300;
        }
    }
    // The kind is set before the results below, since SetKind would wipe a -1 given to a computer
    // side.
    menu_->SetKind(kind);
    if (kind == 1) menu_->LoadResultPlates();
    if (kind == 2) {
        for (size_t side = 0; side < 2; ++side) {
            if (match_.computerSide[side]) menu_->windows[side].result = -1;
        }
        const int32_t winner = match_.winnerSide;
        // Needs a human winner against a computer: for winner 1, side 1 must not be a computer and
        // side 0 must be. A result without a winner fails the first test, which also guards the
        // array index.
        if ((winner == 0 || winner == 1) && !match_.computerSide[size_t(winner)] &&
            match_.computerSide[size_t(1 - winner)] && !match_.achievementsBlocked) {
            UnlockAchievement(18);
        }
    }
    const uint8_t winLimit = GetSystemSettingData().GetVersusOption12();
    // A limit of 0 switches this off; with a limit of 3, a side at three wins makes Decide refuse
    // a rematch.
    if (winLimit != 0 && (GetPcInfo(0).winCount >= winLimit || GetPcInfo(1).winCount >= winLimit)) {
        menu_->rematchDisabled = 1;
    }
    if (match_.networkKind == 1) {
        // A series that a side has won (two battles) offers no rematch.
        std::lock_guard lock(MatchMutex());
        const MatchSession& session = GetMatchSession();
        // Both flags must be set before BuildItems runs, because it uses seriesDecided to offer
        // the next series in place of the rematch.
        if (session.seriesWins[0] >= 2 || session.seriesWins[1] >= 2) menu_->rematchDisabled = menu_->seriesDecided = 1;
    }
    menu_->replayOnly = match_.replayPlayback ? 1 : 0;
    menu_->layer = 900;
    menu_->frames = 0;
    menu_->items.DeleteAll();
    menu_->BuildItems();
    for (EndMenuWindow& w : menu_->windows) w.SetState(2);
    menu_->inputOn = 1;
    for (CSceneDlgCursor& c : menu_->cursors) c.SetStyle(0);
    stepEntered_ = 0;
}

int32_t CEndMenuStep::Update()
{
    if (stepEntered_) Create();
    const int32_t extraOpen = RoomExtraMenuShown() != 0 ? 1 : 0;
    const bool roomSpectator = match_.networkKind == 2 && match_.memberIndex < 0;
    // An open save menu stops the clock unless an automatic save is pending, so a player cannot
    // run out of time while answering it.
    if (countdown_ > 0 && (!saveMenu_ || autoSavePending_) && !(roomSpectator && menu_ && menu_->kind == 4)) {
        --countdown_;
    }
    int32_t decision = -1;
    if (menu_) {
        menu_->extraMenuOpen = extraOpen;
        menu_->countdown = countdown_;
    }
    if (saveMenu_) {
        saveMenu_->extraMenuOpen = extraOpen;
        saveMenu_->Update();
        saveMenu_->Draw();
        if (saveMenu_->result != 0) {
            const int32_t saved = saveMenu_->result;
            const int32_t kind = menu_ ? menu_->kind : 0;
            // Online the lock follows any result, so the replay is offered once. Offline a result
            // of 2 leaves the lock as it was, and the save can be opened again.
            if (match_.networkKind != 0) {
                // In kind 1 a countdown of 0 ends the results without a further press.
                if (kind == 1) countdown_ = 0;
                menuLock_ = 1;
            } else if (saved != 2) {
                countdown_ = 0;
                menuLock_ = 1;
            }
            if (menu_) menu_->inputOn = 1;
            saveMenu_.reset();
            if (match_.cpuVsCpu) decision = 2;
        }
    }
    if (menu_ && !menuLock_ && menu_->inputOn) {
        const int32_t highlight = std::max(menu_->windows[0].highlightAlpha, menu_->windows[1].highlightAlpha);
        bool request = false;
        // The press is read only when a window is fully lit and the room's extra menu is closed.
        // An automatic save does not wait for this.
        if (highlight == 255 && !extraOpen) request = ReadMenuPress(SaveKind(), SavePadMask());
        int32_t optionByte = 0;
        // Picks the replay option to look up: 0 offline, 1 or 2 for the two sorts of rank match, 3
        // in a room.
        if (match_.networkKind == 1) optionByte = match_.rankSubKind == 2 ? 1 : 2;
        else if (match_.networkKind == 2) optionByte = 3;
        const bool automatic = !request && GetSystemSaveData().GetReplayOption(optionByte) != 0;
        if (request && match_.hasReplayData) PlayMenuSe(kSeDecide);
        if (match_.cpuVsCpu) request = true;
        if ((request || automatic || (roomSpectator && match_.roomSpectatorFlag)) && match_.hasReplayData) {
            // Besides holding the windows, this keeps the enclosing block from building a second
            // save menu on the next frame.
            menu_->inputOn = 0;
            saveMenu_ = std::make_unique<CVsRepSaveMenu>();
            saveMenu_->layer = 901;
            saveMenu_->saveKind = SaveKind();
            saveMenu_->padMask = SavePadMask();
            saveMenu_->online = match_.networkKind != 0;
            saveMenu_->localPad = LocalPad();
            saveMenu_->session = {match_.networkKind, match_.rankSubKind, roomSpectator, match_.localSide,
                                  match_.replayPlayback};
            saveMenu_->showCompletion = 0;
            saveMenu_->SetState(2);
            if (match_.networkKind == 1 && match_.rankSubKind == 1) {
                autoSavePending_ = GetSystemSaveData().GetReplayOption(2) != 0 ? 1 : 0;
                saveMenu_->uploadOffered = true;
                // The save menu keeps a pointer into this step, so the step must outlive it.
                saveMenu_->autoSavePending = &autoSavePending_;
            }
        }
        if (match_.hasReplayData) {
            char guide[256];
            // In the format each %% prints one percent sign, so the guide reads %START% followed
            // by the text.
            std::snprintf(guide, sizeof(guide), "%%START%%%s", GetSysString(71));
            // The highlight fills the top byte as alpha, so the bar fades with the windows: 128
            // gives 0x80FFFFFF. The cast comes before the shift because 255 << 24 does not fit a
            // signed 32-bit value.
            DrawKeyGuideBar(640, 660, 2, guide, uint32_t(highlight) << 24 | 0xFFFFFFu, 901, 0);
        }
    }
    // A rank match's replay waits for its upload press while the countdown runs: the bar says so.
    if (menu_ && match_.networkKind == 1 && match_.rankSubKind == 1 && autoSavePending_ != 0 && countdown_ > 0) {
        const int32_t highlight = std::max(menu_->windows[0].highlightAlpha, menu_->windows[1].highlightAlpha);
        char guide[256];
        std::snprintf(guide, sizeof(guide), "%%START%%%s", GetSysString(72));
        DrawKeyGuideBar(640, 660, 2, guide, uint32_t(highlight) << 24 | 0xFFFFFFu, 901, 0);
    }
    if (countdown_ == 0 && menu_) menu_->countdownExpired = 1;
    // A room spectator waits behind the now-loading animation while the fighters choose.
    if (roomSpectator && menu_ && menu_->kind == 4) {
        GetNowLoading().Update();
        GetNowLoading().Draw();
    }
    if (menu_) {
        // Refreshed before each menu update, since the save menu may have been created or
        // destroyed above and an old pointer would dangle.
        menu_->saveMenu = saveMenu_.get();
        menu_->autoSavePending = autoSavePending_;
        menu_->Update();
        if (menu_->lockRequested) menuLock_ = 1;
        DrawEndMenu(*menu_, resultTexture);
    }
    if (decision < 0) {
        if (!menu_) {
            decision = 2;
        } else if (menu_->IsFinished() && !saveMenu_) {
            const CVsEndMenu& m = *menu_;
            if (m.kind >= 2 && m.kind <= 4) {
                decision = 0;
                bool undecided = false;
                for (const EndMenuWindow& w : m.windows) {
                    if (!w.Participates()) continue;
                    if (w.result == 0) undecided = true;
                    // The highest result wins: 1 from one side and 2 from the other give 2, so one
                    // side's wish for a rematch is not enough.
                    decision = std::max(decision, w.result);
                }
                if (undecided) decision = 0;
            } else {
                decision = m.windows[0].result;
            }
        }
    }
    // A running save holds the step back whatever has been decided; the decision is worked out
    // again once the save menu is gone.
    if (saveMenu_) {
        menuInputAllowed_ = 0;
        return 0;
    }
    if (decision < 0) return 0;
    menuInputAllowed_ = 1;
    decision_ = decision;
    // A rank series goes on only with a rematch; any other way out starts a new series.
    if (match_.networkKind == 1 && decision != 1) {
        std::lock_guard lock(MatchMutex());
        ClearSeriesTally();
    }
    // The session learns how it goes on: 1 the series goes on, 2 back, 3 stop.
    if (match_.networkKind == 1) GetMatchLayerControl().endRequest = decision == 1 ? 1 : decision == 2 ? 2 : 3;
    // The room's owner tells the room how its series goes on.
    if (match_.networkKind == 2 && IsRoomOwner() && match_.roomSeriesRunning) {
        GetNetworkRoom().SendPlayerResultReport(SeriesKindForDecision(decision));
    }
    CReplayControl& replay = GetReplayControl();
    // Read before Reset because the answer is needed again below, where recording is switched back
    // on if the players go on to a rematch or the character select.
    const bool wasRecording = replay.IsRecording();
    if (wasRecording) replay.Reset();
    int32_t leave = 0;
    // Replay playback leads back to the character select whatever was chosen.
    if (match_.replayPlayback || decision == 2) leave = kLeaveCharaSelect;
    else if (decision == 1) leave = kLeaveRematch;
    else if (decision == 3) leave = kLeaveMainMenu;
    if (wasRecording && (leave == kLeaveCharaSelect || leave == kLeaveRematch)) {
        replay.mode = CReplayControl::kModeRecording;
    }
    // Makes the next Update build a fresh menu even if Enter is not called in between.
    if (leave != 0) stepEntered_ = 1;
    const uint8_t winLimit = GetSystemSettingData().GetVersusOption12();
    // Both counts go back together when either side reaches the limit: with a limit of 3, a score
    // of 3 to 1 becomes 0 to 0.
    if (winLimit != 0 && (GetPcInfo(0).winCount >= winLimit || GetPcInfo(1).winCount >= winLimit)) {
        GetPcInfo(0).winCount = 0;
        GetPcInfo(1).winCount = 0;
    }
    replay.ClearEntries();
    // The menu is destroyed only now, after its results have been read.
    Release();
    return leave;
}

// ---- online messages ----------------------------------------------------------------------------

std::vector<uint8_t> EncodeRankChoiceMessage(uint16_t code, int32_t id)
{
    // Six bytes in mixed order, the code low byte first and the id high byte first: code 0x0102
    // with id 2 gives 02 01 00 00 00 02.
    std::vector<uint8_t> out(6);
    StoreU16LE(out.data(), code);
    StoreU32BE(out.data() + 2, uint32_t(id));
    return out;
}

// True as soon as one pad named in the mask has START pressed; with mask 3, pads 2 and 3 are
// passed over.
bool ReadMenuPress(int32_t /*saveKind: the mask already names the pads of every kind*/, int32_t padMask)
{
    for (int32_t pad = 0; pad < 4; ++pad) {
        if ((padMask & (1 << pad)) == 0) continue;
        if (IsStartPressedOnPad(pad)) return true;
    }
    return false;
}
