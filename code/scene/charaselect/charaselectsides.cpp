// The two sides of the character select: their records, the controller input, the sub-states from
// the character cursor to ready, and the selection time limit.
#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/gamemode/charaqueries.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padsetting.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"
#include "network/transport/reliablechannel.h"
#include "network/match/selectcursor.h"
#include "platform/devices/input.h"

namespace {

// The character the side's player record kept from its last select (a byte of the stored record):
// a side that arrives with its character decided elsewhere starts there. A byte that names no
// character of the table (a record from another build, or a damaged one) leaves the fallback.
int32_t LastRecordedChara(int32_t side, int32_t fallback)
{
    const int32_t chara = GetSidePlayerResult(side).block[record_block::kSelectedChara];
    return GetCharaEntry(chara) != nullptr ? chara : fallback;
}

// These outlive a single visit to the screen: ResetCharaSelectSides with returning set relies on
// the values left from the last one.
std::array<CSelSideState, 2> g_sides;
std::array<CSelPadInput, 2> g_pads;
// Handed out by PadOf for -1, -2 and kNoController, so callers need no null test.
// UpdateCharaSelectInput refreshes only g_pads, so no player input reaches this one.
CSelPadInput g_noPad;

constexpr int32_t kSelectSidesSeDecide = 151, kSeMove = 152, kSelectSidesSeCancel = 143;
// Seconds for each value of the time option. The -100 of entry 0 means no limit: the timer
// functions leave a time below -10 alone.
constexpr float kTimeTable[6] = {-100.0f, 15.0f, 20.0f, 30.0f, 40.0f, 60.0f};

void SelectSidesPlaySe(int32_t n)
{
    CSoundEffect_Manager::Play("normal_se", n);
}

int32_t SelectSidesBattleMode()
{
    return GetBtlStatus().battleMode;
}

int32_t SelectSidesLocalSide()
{
    return GetBtlStatus().localSide;
}

CSelSideState& Side(int32_t side)
{
    return g_sides[size_t(side == 1 ? 1 : 0)];
}

CSelPadInput& PadOf(int32_t controller)
{
    return controller == 0 || controller == 1 ? g_pads[size_t(controller)] : g_noPad;
}

// The cursor counts cells row by row: with 10 columns, cursor 23 is row 2, column 3. A negative
// cursor or a table without columns gives -1, which also avoids a division by zero.
int32_t CellAt(int32_t cursor)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    if (columns <= 0 || cursor < 0) return -1;
    return table.GetSelectCell(cursor / columns, cursor % columns);
}

// The entered flag makes the new sub-state do its one-time set-up on its first run, and the frame
// count restarts for the three-frame waits. Writing subState alone would skip both.
void EnterSubState(CSelSideState& s, int32_t subState)
{
    s.subState = subState;
    s.subStateEntered = 1;
    s.subStateFrames = 0;
}

// The cursor is kept twice, in the grid's store and in the side. The grid places it first and the
// side copies the result; RunCursorSubState later writes the side's value back, so the two have to
// agree.
void PlaceCursor(int32_t side, int32_t chara)
{
    SetSideCursorToChara(side, chara);
    Side(side).cursor = CharaSelectCursor(side);
}

// Character choice. Returns the new preview character, or -2 for none.
int32_t RunCursorSubState(int32_t u, CSelSideState& s, CSelPadInput& pad)
{
    CSelSceneWork& work = GetCharaSelectWork();
    s.subStateEntered = 0;
    // While a delayed change is pending the side reads no input.
    CSelPadInput input = pad;
    // Cleared in the copy only, so the shared pad keeps its own input.
    if (s.delayFrames > 0) input.direction = 0, input.buttons = 0;
    // An automatic pick stays where the cursor is and keeps its commitment. For a player, being
    // back on the cursor withdraws it, so ResolveColorClash no longer counts this side's colour.
    if (s.autoPick != 0) {
        input.direction = 0;
        s.rouletteFrames = 0;
    } else {
        s.committed = 0;
    }
    const bool moved = MoveCharaGridCursor(input.direction, s.cursor);
    CharaSelectCursor(u) = s.cursor;
    // Zero means the roulette is not running. It starts at 1, so the first new character comes
    // seven frames later, when the count reaches 8, and then one every eight frames. Moving the
    // cursor stops it.
    if (s.rouletteFrames > 0) {
        if (moved) {
            s.rouletteFrames = 0;
            s.roulettePick = 0;
        } else if (++s.rouletteFrames % 8 == 0) {
            s.chara = PickRandomChara(s.chara);
            s.roulettePick = s.chara;
            SelectSidesPlaySe(kSeMove);
        }
    }
    if (moved) SelectSidesPlaySe(kSeMove);
    const int32_t cell = CellAt(s.cursor);
    int32_t preview = -2;
    if (moved) {
        preview = cell;
        // The random cell has no saved colour, so the side keeps the one it had.
        if (cell != kRandomCell) s.color = GetSideFavouriteColor(u, cell);
    }
    // Tested after the move, so the roulette starts in the same frame in which the cursor reaches
    // the random cell.
    if (cell == kRandomCell && (s.rouletteFrames == 0 || moved)) s.rouletteFrames = 1;

    const bool decide = HasAnyStatusBit(input) || (input.buttons & 0x80000000u) != 0 || s.autoPick != 0;
    // A decision on an empty cell or on a character that is not allowed is ignored, and the side
    // stays on the cursor.
    if (decide && (cell == kRandomCell || (cell >= 0 && IsCharaEntryAllowed(uint32_t(cell))))) {
        s.rouletteFrames = 0;
        s.roulettePick = 0;
        // Set before the calls below, since ValidateSideColor and RefreshColorListSides read the
        // character from the side.
        s.chara = cell == kRandomCell ? PickRandomChara(-1) : cell;
        // UpdateCharaSelectSides copies a returned preview into s.chara. After a random pick that
        // would put the random cell back over the drawn character, so a decision reports none.
        preview = -2;
        GetPlayerSelect(u).chara = s.chara;
        if (GetCvcSwitchRecord().on != 0) GetCvcSwitchRecord().pickedRandom[size_t(u)] = cell == kRandomCell ? 1 : 0;
        // UpdateCharaSelectInput drops this pad's input for the next four frames, which keeps
        // quick repeated presses from deciding the colour too.
        pad.lockFrames = 4;
        if (CharaSelectNetworkBattle() == 0) {
            BATTLE_PC_INFO& info = GetPcInfo(u);
            info.chara = s.chara;
            info.color = s.color;
        }
        ValidateSideColor(u);
        EnterSubState(s, 3);
        ExtendCharaSelectTimer(u);
        CSelPreviewRecord& record = work.previewPair[size_t(u)];
        // The flash, the decided preview and the sound belong to a player's decision; an automatic
        // pick skips them but still asks for a pose below.
        if (s.autoPick == 0) {
            record.decidedFlash = 1;
            record.decided = 1;
            record.decidedChara = s.chara;
            SelectSidesPlaySe(kSelectSidesSeDecide);
        }
        if (record.poseRequest == 0) record.poseRequest = 1;
        // A decision forced by the time limit covers this step only; left set, it would decide the
        // colour in the next frame as well.
        pad.forceDecide = 0;
        // When time ran out on the character, the side gets ten new seconds for its colour. The
        // extension above does nothing in that case, as it works only before time is up.
        if (work.timeUp != 0) RearmCharaSelectTimer(u);
        RefreshColorListSides();
        return preview;
    }
    if ((input.buttons & kCSelCancelBit) != 0 && s.delayFrames == 0) {
        // A partner means that the other side lent its controller to this one. Cancel gives it
        // back: if side 0 lent controller 0 to side 1, side 0 gets 0 again and goes to sub-state
        // 6, and side 1 returns to -1.
        if (s.partner != -1) {
            CSelSideState& owner = Side(s.partner);
            owner.controller = s.controller;
            EnterSubState(owner, 6);
            owner.committed = 0;
            s.partner = -1;
            s.controller = -1;
            // Without a partner there is nobody to go back to, so cancel asks about leaving the
            // screen, unless a message window is already open.
            SelectSidesPlaySe(kSelectSidesSeCancel);
        } else if (work.messageWindow == nullptr) {
            SelectSidesPlaySe(kSelectSidesSeCancel);
            OpenCharaSelectExitDialog();
        }
    }
    return preview;
}

// The cursor last sent to the player-match peer per side (character, colour, decided).
std::array<std::array<int32_t, 3>, 2> g_sentCursor{{{-2, -2, -2}, {-2, -2, -2}}};

// A local side's cursor goes to the player-match peer when it changed. A decision always goes; a
// mere move waits while more than a quarter of the match channel's window is unacknowledged.
void SendSideCursor(int32_t side, int32_t chara, int32_t colour, int32_t decided)
{
    // The side's record holds what the peer is told, so the colour clash rule sees both sides alike.
    CSelPeerCursor& record = GetSelPeerCursor(side);
    record.chara = chara;
    record.colour = colour;
    record.decided = decided;
    std::array<int32_t, 3>& last = g_sentCursor[size_t(side & 1)];
    // Callers run this every frame, so an unchanged cursor must not be sent again.
    if (last == std::array<int32_t, 3>{chara, colour, decided}) return;
    CReliableChannel& channel = GetMatchChannel();
    // The last sent values stay as they were, so a later call tries again with the position of
    // that moment and the moves between are dropped. For a window of 64, 17 unacknowledged
    // messages already hold a move back, as 17 * 4 is 68.
    if (decided == 0 && channel.UnacknowledgedCount() * 4 > CReliableChannel::kMaxUnacknowledged) return;
    SendSelectCursor(side, chara, colour, decided);
    last = {chara, colour, decided};
}

// Stands in front of each SendSideCursor call in these functions, so with a room joined they send
// no cursor.
bool IsPlayerMatchWithoutRoom()
{
    return CharaSelectNetworkBattle() != 0 && OnlineMatchKind() == 2 && GetNetMatchWords().roomJoined == 0;
}

// A side normally goes 0 cursor, 3 colour, 4 short wait, 1 control type, 5 finish, 7 ready; 6
// leads back to 0. Only sub-state 0 writes preview, so the caller's -2 stands for the others.
// Sub-state -1 falls to the default and does nothing until its delay has run out.
void RunSubState(int32_t u, CSelSideState& s, CSelPadInput& pad, int32_t& preview)
{
    CSelSceneWork& work = GetCharaSelectWork();
    CSelControlType& type = work.controlType[size_t(u)];
    switch (s.subState) {
    case 0: preview = RunCursorSubState(u, s, pad); break;
    case 1:
        if (s.subStateEntered != 0) {
            s.subStateEntered = 0;
            type.Reset();
            // A rank match starts from the control type the player's entry record keeps (above
            // the side's four parameter bits).
            if (IsCharaSelectOnlineVersus() && CharaSelectRankMatch() != 0)
                type.value = StepControlType(int32_t(GetLocalProfile().entry.packedOptions >> 4), 0);
        }
        // Left and right go through the control types; decide takes the one shown, cancel backs
        // out. A side the computer or the time limit decides for takes the one shown.
        if (!type.IsReady()) {
            const bool forced = pad.forceDecide != 0 || s.autoPick != 0 || work.timeUp != 0 || GetCvcSwitchRecord().on != 0;
            // Cancel is tested ahead of the forced decision, so a player can still back out in a
            // frame in which the time limit decides.
            if ((pad.buttons & kCSelCancelBit) != 0) {
                type.result = 0;
                type.SetReady();
                SelectSidesPlaySe(kSelectSidesSeCancel);
            } else if (HasAnyStatusBit(pad) || forced) {
                type.result = 1;
                type.SetReady();
                SelectSidesPlaySe(kSelectSidesSeDecide);
            } else if (pad.direction == 4 || pad.direction == 6) {
                type.value = StepControlType(type.value, pad.direction == 6 ? 1 : -1);
                SelectSidesPlaySe(kSeMove);
            }
        } else {
            // Three frames in the ready state, then on (chosen) or back (cancelled).
            type.SetReady();
            if (type.frames > 3 && type.result != 0) {
                EnterSubState(s, 5);
            } else if (type.frames > 3) {
                // Backing out skips the colour step and goes straight to the cursor.
                // RestoreSideColor drops the chosen colour, and the cursor sub-state then
                // withdraws the commitment.
                EnterSubState(s, 0);
                RestoreSideColor(u);
            }
        }
        break;
    case 3: {
        if (s.subStateEntered != 0) {
            s.subStateEntered = 0;
            if (work.anim != nullptr) {
                char name[32];
                for (const char* pattern : {"color_select%d", "RB_select%d"}) {
                    // The animation names count from 1, so side 0 uses color_select1 and
                    // RB_select1. A name that is not found is skipped.
                    std::snprintf(name, sizeof name, pattern, u + 1);
                    if (CPaniData_Anime* a = work.anim->Find(name)) {
                        a->Reset();
                        a->SetView(0);
                    }
                }
                work.anim->Side(u).colorCount = 0;
            }
        }
        const int32_t result = UpdateCharaColorSelect(u, pad);
        // Sent after the colour step, so a decision carries the colour that the clash rule settled
        // on, not the one first chosen.
        if (CharaSelectRankMatch() == 0 && IsPlayerMatchWithoutRoom()) SendSideCursor(u, s.chara, s.color, result == 255 ? 1 : 0);
        if (result == 255) {
            EnterSubState(s, 4);
            pad.lockFrames = 30;
            // From here on ResolveColorClash counts this side's colour against the other side.
            s.committed = 1;
            pad.forceDecide = 0;
        } else if (result == -1) {
            EnterSubState(s, 0);
            RestoreSideColor(u);
        }
        break;
    }
    case 4:
        if (s.subStateEntered != 0) {
            s.subStateEntered = 0;
            // The lock doubles as this sub-state's timer: UpdateCharaSelectInput counts it down
            // while it discards the pad's input, and the side moves on to the control type when it
            // reaches zero.
            pad.lockFrames = 30;
            work.previewPair[size_t(u)].brightnessCount = 16;
            work.previewPair[size_t(u)].brightnessTotal = 16;
            break;
        }
        if (pad.lockFrames <= 0) EnterSubState(s, 1);
        break;
    case 5: {
        work.bgSelectController = s.controller == 1 ? 1 : 0;
        s.committed = 1;
        // This side is ready before the loop looks for a side without a controller, so lending the
        // controller away cannot leave it unfinished.
        EnterSubState(s, 7);
        for (int32_t o = 0; o < 2; ++o) {
            CSelSideState& other = Side(o);
            // Only a side still at -1 is taken over. One with its own controller, or with
            // kNoController, is left alone.
            if (o == u || other.controller != -1) continue;
            // The other side idles in -1 and gets its cursor after three passes of
            // UpdateCharaSelectSideDisplay.
            other.subState = -1;
            other.nextSubState = 0;
            other.delayFrames = 3;
            work.previewPair[size_t(o)].requestChara = -1;
            other.partner = u;
            other.controller = s.controller;
            // With -2 this side reads no input while its controller drives the other one. For
            // example, side 0 with controller 0 becomes -2, and side 1 gets controller 0 and
            // partner 0.
            s.controller = -2;
            break;
        }
        break;
    }
    case 6:
        if (s.subStateEntered != 0) {
            s.subStateEntered = 0;
            s.committed = 0;
            // Taken from the cursor before RestoreSideColor runs, because that loads the saved
            // colour of s.chara.
            s.chara = CellAt(s.cursor);
            if (s.color != -1) work.previewPair[size_t(u)].colorCurrent = 0;
            s.active = 0;
            RestoreSideColor(u);
            work.previewPair[size_t(u)].requestChara = s.chara;
        }
        // The entering frame counts too, so the side is back on the cursor sub-state after three
        // passes.
        if (++s.subStateFrames >= 3) EnterSubState(s, 0);
        break;
    case 7:
        s.subStateEntered = 0;
        // The comparison keeps one pad from backing out of a ready side while it also drives the
        // other side.
        if ((pad.buttons & kCSelCancelBit) != 0 && Side(1 - u).controller != s.controller) {
            EnterSubState(s, 0);
            s.committed = 0;
        }
        break;
    default: break;
    }
}

// The side the remote peer plays: its sub-state follows the peer's cursor record. Returns the new
// preview character, or -2 for none.
int32_t FollowPeerCursor(int32_t u, CSelSideState& s)
{
    CSelSceneWork& work = GetCharaSelectWork();
    CSelPeerCursor& peer = GetSelPeerCursor(u);
    peer.remote = 1;
    int32_t preview = -2;
    switch (s.subState) {
    case 0: {
        s.subStateEntered = 0;
        // A character off the grid is ignored: the cursor stays where it is.
        if (peer.chara >= 0 && FindCharaGridCell(peer.chara, nullptr, nullptr) >= 0 && CellAt(s.cursor) != peer.chara) {
            PlaceCursor(u, peer.chara);
            SelectSidesPlaySe(kSeMove);
            // Read back from the grid, so the preview and the side's character match the cell
            // where the cursor really landed.
            preview = CellAt(s.cursor);
            s.chara = preview;
        }
        // The colour comes from the peer's machine, so it is brought into range before this side
        // keeps it.
        if (s.color != peer.colour) s.color = SanitizeColor(peer.colour);
        // The grid test is repeated here so that a decision for a character off the grid is not
        // taken; the side just stays in sub-state 0.
        if (peer.decided != 0 && peer.chara >= 0 && FindCharaGridCell(peer.chara, nullptr, nullptr) >= 0) {
            SelectSidesPlaySe(kSelectSidesSeDecide);
            s.chara = peer.chara;
            GetPlayerSelect(u).chara = s.chara;
            GetPlayerSelect(u).color = s.color;
            CSelPreviewRecord& record = work.previewPair[size_t(u)];
            record.decidedFlash = 1;
            record.decided = 1;
            record.decidedChara = s.chara;
            s.committed = 1;
            // The side waits in -1 for 60 frames, or 90 for an automatic pick, and then enters
            // sub-state 1, which makes it ready at once. There is no colour step, as the colour
            // came with the peer's cursor.
            s.subState = -1;
            s.nextSubState = 1;
            s.delayFrames = s.autoPick != 0 ? 90 : 60;
            ExtendCharaSelectTimer(u);
            preview = -2;
        }
        break;
    }
    case 1:
    case 5:
        // The peer chose its control type on its own machine: the side is ready.
        s.subStateEntered = 0;
        s.committed = 1;
        EnterSubState(s, 7);
        s.subStateEntered = 0;
        break;
    case 6:
        if (s.subStateEntered != 0) {
            s.subStateEntered = 0;
            s.committed = 0;
        }
        if (++s.subStateFrames >= 3) EnterSubState(s, 0);
        break;
    case 7:
        // The peer went back to its character choice.
        s.subStateEntered = 0;
        // Sub-state 6 withdraws the commitment and after three passes returns to 0, where the
        // peer's cursor is followed again.
        if (peer.decided == 0) EnterSubState(s, 6);
        break;
    default: s.subStateEntered = 0; break;
    }
    return preview;
}

}  // namespace

bool IsCharaSelectOnlineVersus()
{
    return CharaSelectNetworkBattle() != 0 && (SelectSidesBattleMode() == 1 || SelectSidesBattleMode() == 2);
}

bool CharaSelectCancelAllowed()
{
    return GetCharaSelectWork().entryKind == 0 && !IsCharaSelectOnlineVersus();
}

int32_t CharaSelectLocalOnlineSide()
{
    return LocalOnlineSide();
}

void ResetSentSelectCursors()
{
    // No cursor ever holds these values, so the next SendSideCursor call finds a difference and
    // does not skip the first message.
    for (auto& last : g_sentCursor) last = {-2, -2, -2};
}

CSelSideState& GetCharaSelectSide(int32_t side)
{
    return Side(side);
}

CSelPadInput& GetCharaSelectPad(int32_t slot)
{
    return PadOf(slot);
}

int32_t DefaultCharaOfSide(int32_t side)
{
    // A side without an entry in the defaults gets character 0. The negative test has to come
    // before the cast to size_t.
    const std::vector<int32_t>& defaults = GetBtlCharaTable().GetDefaults();
    return side >= 0 && size_t(side) < defaults.size() ? defaults[size_t(side)] : 0;
}

// Sets both sides up for the screen. With returning set, earlier choices are kept as far as the
// entry kind allows; otherwise each side starts from defaults. A nonzero entryKind means that the
// local side arrives with its character decided. Afterwards the battle mode settles what the other
// side may do, and the cursor is placed last, on the final character.
void ResetCharaSelectSides(int32_t returning)
{
    CSelSceneWork& work = GetCharaSelectWork();
    const int32_t mode = SelectSidesBattleMode();
    if ((mode == 1 || mode == 2) && work.entryKind == 0) GetGameModeWords().replayMode = 1;
    for (int32_t s = 0; s < 2; ++s) {
        CSelSideState& side = Side(s);
        BATTLE_PC_INFO& b = GetPcInfo(s);
        PLAYER_SELECT& e = GetPlayerSelect(s);
        if (b.chara == -1) {
            b.ClearStageHistory();
            b.ResetForNewMatch();
        }
        // The return path below uses this word as the side's character, so it must hold a usable
        // number.
        if (b.tagWord < 0) b.tagWord = DefaultCharaOfSide(s);
        // Gives the side the controller of its own number; the switch on the mode below may
        // replace that for the side that is not local.
        const auto fullReset = [&] {
            side = CSelSideState{};
            side.controller = s;
            side.chara = DefaultCharaOfSide(s);
            e.color = 0;
            e.param = 0;
        };
        if (returning != 0) {
            if (work.entryKind != 0 && s == SelectSidesLocalSide()) {
                // The decided side keeps its character and colour and only has to confirm again.
                side.committed = 0;
            } else if (work.entryKind != 0) {
                fullReset();
                e.color = 0;
                side.committed = 0;
            } else {
                side.chara = b.tagWord;
                if (side.chara != kRandomCell) {
                    const int32_t favourite = GetSideCharaRecord(s, side.chara).favouriteColor;
                    // A negative saved colour means none, and the side keeps the colour it left
                    // with.
                    if (favourite >= 0) side.color = SanitizeColor(favourite);
                }
            }
        } else {
            fullReset();
            if (work.entryKind != 0) {
                if (s == SelectSidesLocalSide()) {
                    side.committed = 1;
                    // Makes RunCursorSubState decide the character without input and keep the
                    // commitment set above.
                    side.autoPick = work.entryKind;
                    side.color = SanitizeColor(b.color);
                    e.color = side.color;
                    e.param = side.param;
                } else {
                    // Forgets the opponent's old character, so the test below falls through to the
                    // one its player record kept.
                    b.chara = -1;
                }
            }
            if (b.chara != -1) {
                side.chara = b.chara;
            } else if (work.entryKind != 0) {
                side.chara = LastRecordedChara(s, side.chara);
            }
        }
        // A partner left from the last visit would make cancel hand the controller to a side that
        // never lent it.
        side.partner = -1;
        b.matchWord = 1;
        e.control = 0;
        // In modes 0, 4, 5 and 6 the other side takes no part, and kNoController lets the final
        // check of UpdateCharaSelectSides pass it over. In modes 2 and 3 it waits at -1 until the
        // local side finishes and lends its controller. In mode 1 it keeps its own.
        if (s != SelectSidesLocalSide()) {
            switch (mode) {
            case 0:
            case 4:
            case 5:
            case 6:
                side.controller = kNoController;
                e.control = 1;
                b.matchWord = 0;
                break;
            case 2:
                side.controller = -1;
                e.control = 1;
                b.matchWord = 0;
                break;
            case 3:
                side.controller = -1;
                b.matchWord = 0;
                break;
            default: break;
            }
        }
        if (mode == 1 && GetCvcSwitchRecord().on != 0) {
            e.control = 1;
            // On a first visit side 0 starts on character 0 and side 1 on character 1.
            if (returning == 0) side.chara = s;
            if (s != SelectSidesLocalSide()) {
                side.controller = -1;
                b.matchWord = 0;
            }
        }
        // A cursor already on the random cell stays there. Otherwise it goes to the side's
        // character, and the next line takes over the cell it reached, so that a character not on
        // the grid cannot remain selected.
        PlaceCursor(s, CellAt(side.cursor) == kRandomCell ? kRandomCell : side.chara);
        if (side.chara != kRandomCell && CellAt(side.cursor) != kRandomCell) side.chara = CellAt(side.cursor);
    }
}

// Rebuilds both pads from scratch; forceDecide and lockFrames are the values that carry over. It
// reads devices only while no message window or settings screen is open, so presses meant for
// those do not reach the sides.
void UpdateCharaSelectInput()
{
    CSelSceneWork& work = GetCharaSelectWork();
    for (int32_t slot = 0; slot < 2; ++slot) {
        CSelPadInput& p = g_pads[size_t(slot)];
        p.direction = 255;
        p.buttons = 0;
        p.held = 0;
        if (work.autoDecided != 0) continue;
        if (work.messageWindow == nullptr && !IsCharaSelectSettingsOpen()) {
            const bool cancelAllowed = CharaSelectCancelAllowed();
            const int32_t pad = GetPlayerPad(slot);
            if (pad >= 0 && GetInputLockLevel() <= 0) {
                CPadState state;
                state.ReadPad(pad, 0);
                // The slot's keyboard: binding 5 decides, binding 7 asks for the key settings and
                // a held binding 4 keeps the pad's confirm from counting.
                uint8_t keys[16] = {};
                GetKeyboardBindings(keys, slot);
                const auto pressed = [&](int n) { return keys[n] != 0 && plx::IsKeyboardKeyPressed(keys[n]); };
                const bool confirmHeldBack = keys[4] != 0 && plx::IsKeyboardKeyHeld(keys[4]);
                // The direction is the second byte of the pad's direction word: 0x0600 gives 6, a
                // step right.
                p.direction = uint8_t((state.Direction() >> 8) & 0xFF);
                // On this screen the input layer keeps the keyboard's direction keys off the pad:
                // the slot's keyboard direction (with key repeat) is combined here, so a keyboard
                // player steps the cursor and the control type as a pad's directions do.
                const int keyDirection = GetKeyboardPressedDirection(slot);
                if (keyDirection != 0 && (p.direction == kNoDirectionEdge || p.direction == 0)) p.direction = uint8_t(keyDirection);
                // The player's own button mapping decides too: the listed buttons give bits 0-3
                // (a button that also cancels here does not decide).
                const int32_t listed = IsAnyListedButtonPressed(GetPadConfig(pad), state, cancelAllowed ? 2 : 0);
                p.buttons |= uint32_t(listed) & 0x0Fu;
                if ((state.IsConfirm(1) && !confirmHeldBack) || pressed(5)) p.buttons |= 1u;
                if (pressed(7)) {
                    // Bit 29 asks for the settings, and useKeyboardSetScreen tells which kind. The
                    // keyboard is tested first, so it wins when both ask in one frame.
                    p.buttons |= 1u << 29;
                    work.useKeyboardSetScreen = 1;
                } else if (state.TestStart(1)) {
                    p.buttons |= 1u << 29;
                    work.useKeyboardSetScreen = 0;
                }
                // Where leaving is not allowed the bit is never set, so cancel has no effect in
                // any sub-state.
                if (cancelAllowed && state.IsCancelPressed()) p.buttons |= kCSelCancelBit;
            }
        }
        // Applied after the devices were read, so a locked slot throws away what was pressed. A
        // lock of 4 blanks this call and the three after it.
        if (p.lockFrames > 0) {
            p.direction = 255;
            p.buttons = 0;
            p.held = 0;
            --p.lockFrames;
        }
    }
}

// Runs one frame for both sides: the peer's side follows its cursor record, the others run their
// sub-state with their controller's pad. Returns 1 while a side is still choosing, then 253, 254
// or 255 depending on the mode and on how the screen was entered.
int32_t UpdateCharaSelectSides()
{
    CSelSceneWork& work = GetCharaSelectWork();
    const bool onlineVersus = IsCharaSelectOnlineVersus();
    const bool playerMatch = onlineVersus && OnlineMatchKind() == 2;
    const int32_t localOnline = CharaSelectLocalOnlineSide();
    // The earliest step among the sides still on character (0) or colour (3); 8 when there is
    // none. On time-up only sides at that step are forced, so characters are settled before
    // colours. In a player match the peer's side does not count.
    int32_t lowest = 8;
    for (int32_t u = 0; u < 2; ++u) {
        const CSelSideState& s = Side(u);
        if (playerMatch && u != localOnline) continue;
        if (s.cursor >= 0 && (s.subState == 0 || s.subState == 3)) lowest = std::min(lowest, s.subState);
    }
    // Read once for both sides: a decision by side 0 can rearm the timer inside the loop, and side
    // 1 must still be forced in the same frame.
    const bool timeUp = work.timeUp != 0;
    for (int32_t u = 0; u < 2; ++u) {
        CSelSideState& s = Side(u);
        if (work.controlType[size_t(u)].ready == 0 || s.cursor < 0) continue;
        int32_t preview = -2;
        if (s.cursorDirty != 0) {
            preview = CellAt(s.cursor);
            s.cursorDirty = 0;
        }
        if (onlineVersus && u != localOnline) {
            if (const int32_t followed = FollowPeerCursor(u, s); followed != -2) preview = followed;
            if (preview != -2) work.previewPair[size_t(u)].requestChara = preview;
            continue;
        }
        if (s.controller >= 0 && timeUp && s.subState == lowest) PadOf(s.controller).forceDecide = 1;
        // While the screen is not ready or the settings are open, no sub-state runs, though a
        // first preview can still be shown below.
        const int32_t controller = work.ready != 0 && !IsCharaSelectSettingsOpen() ? s.controller : -1;
        if (controller >= 0) {
            CSelPadInput& pad = PadOf(controller);
            if (pad.forceDecide != 0) pad.buttons |= 1u;
            int32_t fromState = -2;
            const int32_t before = s.subState;
            RunSubState(u, s, pad, fromState);
            if (fromState != -2) preview = fromState;
            // The player-match peer sees this side's cursor while it chooses the character.
            if (before == 0 && IsPlayerMatchWithoutRoom()) SendSideCursor(u, s.chara, s.color, 0);
        }
        if (preview != -2) {
            s.chara = preview;
            // The colour belonged to the previous character, so it is tested against the new one
            // and falls back to 0.
            if (!IsColorSelectableForSide(u, s.chara, s.color)) {
                s.color = 0;
                work.previewPair[size_t(u)].colorCurrent = 0;
            }
            work.previewPair[size_t(u)].requestChara = preview;
        }
    }
    PickDecidedPoses();
    // A side with kNoController is never waited for, but one at -1 is, so the screen stays until
    // the opponent has been chosen too.
    for (const CSelSideState& s : g_sides)
        if (s.subState != 7 && s.controller != kNoController) return 1;
    // Both sides are done: the credit overlay shows its alternative line from here to the battle.
    GetAppCredit().SetCreditTextKind(1);
    const int32_t mode = SelectSidesBattleMode();
    if (onlineVersus && CharaSelectRankMatch() != 0) return 254;
    if (mode == 0) return 255;
    if (IsLessonBattleMode(mode)) return 253;
    return work.entryKind == 0 ? 254 : 255;
}

// Only for a player match without a room. The low two bits of settled and changed stand for the
// sides: a changed value of 2 sends side 1 alone. The settled colour goes both to the side and to
// its player selection, so the two stay equal.
void StepCharaSelectOnline()
{
    if (CharaSelectRankMatch() != 0 || !IsPlayerMatchWithoutRoom()) return;
    const PeerColourClashResult clash = ResolvePeerColourClash();
    for (int32_t u = 0; u < 2; ++u) {
        if ((clash.settled & (1u << u)) == 0) continue;
        const int32_t colour = GetSelPeerCursor(u).colour;
        Side(u).color = colour;
        GetPlayerSelect(u).color = colour;
    }
    // A colour moved off a clash goes to the peer once both sides are settled.
    for (int32_t u = 0; u < 2; ++u) {
        if ((clash.changed & (1u << u)) == 0) continue;
        const CSelPeerCursor& record = GetSelPeerCursor(u);
        SendSideCursor(u, record.chara, record.colour, record.decided);
    }
}

float GetCharaSelectTimeLimit(int32_t k)
{
    // Options outside the table use its nearest end, so 9 gives 60 seconds and -1 gives no limit.
    return kTimeTable[std::clamp(k, 0, 5)];
}

void InitCharaSelectTimer()
{
    CSelSceneWork& work = GetCharaSelectWork();
    work.timerRunning = 1;
    work.timeUp = 0;
    // The limit applies to online matches only; offline there is none whatever the option says.
    work.timeLeft = CharaSelectNetworkBattle() != 0
                        ? GetCharaSelectTimeLimit(int32_t(GetSaveDataSet().gameSetting.record.charaSelectTime))
                        : -100.0f;
}

void TickCharaSelectTimer()
{
    CSelSceneWork& work = GetCharaSelectWork();
    if (work.ready == 0 || IsCharaSelectSettingsOpen() || work.timeUp != 0 || work.timeLeft < -10.0f ||
        work.timerRunning == 0)
        return;
    // No time runs until both sides' control types are ready, the same condition under which
    // UpdateCharaSelectSides lets a side act.
    if (work.controlType[0].ready == 0 || work.controlType[1].ready == 0) return;
    // One sixtieth of a second, so this has to be called once per frame at 60 frames a second; 15
    // seconds take about 900 calls.
    work.timeLeft -= 0.016666668f;
    if (work.timeLeft <= 0.0f) {
        // Held at zero, well above the -10 that marks no limit, so that RearmCharaSelectTimer can
        // still restart it.
        work.timeLeft = 0.0f;
        work.timeUp = 1;
    }
}

void ExtendCharaSelectTimer(int32_t side)
{
    // Online only this machine's own decisions move the time.
    if (IsCharaSelectOnlineVersus() && side != CharaSelectLocalOnlineSide()) return;
    CSelSceneWork& work = GetCharaSelectWork();
    // Raises a short rest to eight seconds and never lowers it: 5.2 becomes 8, while 20 stays 20.
    // A timer that has run out is left to RearmCharaSelectTimer.
    if (work.timeUp == 0 && work.timeLeft >= -10.0f && work.timeLeft < 8.0f) work.timeLeft = 8.0f;
}

void RearmCharaSelectTimer(int32_t side)
{
    if (IsCharaSelectOnlineVersus() && side != CharaSelectLocalOnlineSide()) return;
    CSelSceneWork& work = GetCharaSelectWork();
    // Acts only after time has run out, and clearing timeUp lets TickCharaSelectTimer count again
    // from ten seconds.
    if (work.timeUp != 0 && work.timeLeft >= -10.0f) {
        work.timeLeft = 10.0f;
        work.timeUp = 0;
    }
}
