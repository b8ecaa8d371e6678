#include "code/scene/battle/battleend.h"

#include <algorithm>

#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/gamemode/selecthelpers.h"
#include "code/talk/talkplayer.h"
#include "code/scene/trainingmenu/trainingcharasettings.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "base/bytestream.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "code/btlfunc/camera/btlcamerafighters.h"

namespace {

constexpr int32_t kSceneEnding = 11;

bool IsFollower(const PLAYER_DATA& p) { return (p.playerFlags & 4u) != 0 && p.ownerSlot >= 2; }

// The slot's leader: the fighter of the same side in slot 0 or 1.
PLAYER_DATA* LeaderOf(CBattleWorld& w, int32_t slot)
{
    PLAYER_DATA& leader = w.Player(slot % 2);
    return leader.inUse ? &leader : nullptr;
}

void SetFacing(CHARA_DATA& p, uint8_t facing)
{
    if (p.facing != facing) {
        p.input.MirrorDirections();
        p.framesSinceTurn = 200;
    }
    p.facing = facing;
}

int32_t StartDistance(const CHARA_DATA& p, bool partner)
{
    const CHARA_DEFINITION* d = p.GetCharaDef();
    if (!d) return partner ? 240 : 320;
    return partner ? d->startPositionPartner : d->startPosition;
}

void PlaceFollower(CBattleWorld& w, PLAYER_DATA& p)
{
    PLAYER_DATA* leader = LeaderOf(w, p.ownerSlot);
    if (!leader) return;
    const int32_t sign = p.ownerSlot % 2 ? 1 : -1;
    p.posX = leader->posX + sign * 128 * StartDistance(p, true) + leader->cameraShiftX;
}

// Both passes of a placement: the fighters that stand on their own, then their followers.
template <class Place>
void ForEachFighter(CBattleWorld& w, Place&& place)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            if (!p.inUse || IsFollower(p) != (pass == 1)) continue;
            place(p, slot);
        }
    }
}

// A skip on one pad this frame: its decide (with the pad input's own confirm under the swap) or
// the other menu button.
bool SkipButtonOnPad(int pad)
{
    if (pad < 0) return false;
    CPadState state;
    state.ReadPad(pad, 0);
    return IsDecideOrListedPressed(state) || state.Test(1u << 3, 1);
}

// Whether the main fighter of a side that a person controls (input not locked) pressed one of its
// four buttons this frame: the fighter's own input, which a replay records and plays.
bool MainPlayerPressedButton(CBattleWorld& w)
{
    for (int32_t side = 0; side < 2; ++side) {
        const PLAYER_DATA& p = w.Player(side);
        if (!p.inUse || p.controlByte != 0 || p.inputLock) continue;
        if (CHARA_INPUT::Buttons(p.rawInput.pressed) & 15u) return true;
    }
    return false;
}

}  // namespace

bool IsMatchCountingMode()
{
    const BTL_STATUS& s = Battle().status;
    if (s.battleMode == 0 && s.playKind == 1) return false;
    return s.battleMode < 3 || s.battleMode > 5;
}

int32_t* ClearBattleEndCommand()
{
    Battle().g.BattleEndCommand = 0;
    return &Battle().g.BattleEndCommand;
}

size_t SaveBattleEndCommand(std::span<uint8_t> out)
{
    if (out.size() < 4) return 0;
    bytes::StoreU32BE(out.data(), uint32_t(Battle().g.BattleEndCommand));
    return 4;
}

size_t LoadBattleEndCommand(std::span<const uint8_t> in)
{
    if (in.size() < 4) return 0;
    Battle().g.BattleEndCommand = int32_t(bytes::LoadU32BE(in.data()));
    return 4;
}

void SwitchToVersusMode()
{
    BTL_STATUS& s = Battle().status;
    const bool arcadeTraining = s.battleMode == 0 && s.playKind == 1;
    s.battleMode = 1;
    s.playKind = 0;
    // The challenger's join is requested; the versus match starts at the character select.
    GetAfterBattleState().challengerReturn = kChallengerJoined;
    if (GetSceneState().sceneId == kSceneCharaSelectId) return;
    ChangeScene(kSceneCharaSelectId);
    SetSceneEntryParam(1);
    // The character select opens over a still of the frame the challenger interrupted.
    GetScreenTargetSet().captureRequested = true;
    // The local side's versus counters start afresh for the challenger's series.
    BATTLE_PC_INFO& localInfo = GetPcInfo(s.localSide & 1);
    localInfo.matchCount = localInfo.winCount = localInfo.winStreak = 0;
    if (!arcadeTraining) return;
    // The challenger's match starts from the character the player practised with, in the
    // practice colour when the character may wear it.
    const int32_t local = s.localSide & 1;
    const auto& pairing = GetPcInfo(local).acTraining.words;
    ResetPlayerSelect(local);
    GetPlayerSelect(local).chara = pairing[2];
    GetPcInfo(local).chara = pairing[2];
    GetCharaSelectSide(local).chara = pairing[2];
    SetPlayerColor(local, pairing[3], 0, 1);
}

int BattleEndDispatch(int32_t command)
{
    if (command == 0) return 0;
    CBattleWorld& w = Battle();
    BATTLE_SERVICES& services = w.Services();
    // The next round is asked of the battle itself, through its start request, which goes back
    // with a rolled-back battle: a frame run again after a rollback then asks for it exactly as
    // the first run did. Asked of the scene (its entry parameter, outside the battle), every
    // re-run of the frame would ask again after the round was created, and the peer that rolled
    // back would start the round a second time, a few frames after its opponent. Every other
    // command asks the scene: it leaves the battle or starts it afresh.
    if (command != 255) SetSceneEntryParam(1);
    if (GetCurrentBgmNumber() != GetBattleBgmNumber() || GetCurrentBgm() < 0) StopBgm();
    // Time stops left standing by the last frame do not carry into what follows.
    w.stopList.Reset();

    if (command == 200) {
        // The running round starts again (the entry parameter above creates it): the replay
        // gives the round's block back, and a recording records the round again.
        ReplayRoundRestarted();
        w.g.BattleEndCommand = 0;
        return 0;
    }
    if (command == 254) {
        SwitchToVersusMode();
        ReleaseBattle(1, 0);
        return 0;
    }
    if (command == 255) {
        if (IsMatchCountingMode()) w.roundWins.AdvanceRound();
        w.g.BattleStartRequest = 1;
        w.g.BattleEndCommand = 0;
        return 0;
    }
    StopBattleSounds(1);
    if (w.status.battleMode > 2) return 1;
    // The match is over: each side's points of the battle go to the stage score of its play.
    for (int32_t side = 0; side < 2; ++side) GetPcInfo(side).AddBonusPoints(w.bonusPoints[size_t(side)]);
    w.bonusPoints.fill(0);

    int keep = 1;
    if (w.status.demo) {
        if (command == 100) {
            w.status.demo = 0;
            w.status.demoCancelled = 0;
            GetSceneState().titleEntryMode = 0;
            ChangeScene(kSceneTitle);
        } else {
            GetSceneRequestWords().bootRestart = 1;
            ChangeScene(kSceneBoot);
        }
    } else {
        BATTLE_PC_INFO& r = GetLocalPcInfo();
        const int32_t routeEnd = r.route.loaded ? r.GetRouteLength() : 0;
        switch (command) {
        case 2:
            r.stageIndex = routeEnd;
            keep = 0;
            CSceneControl::RequestWinDemo();
            break;
        case 3:
            r.CommitRoundScore(0);
            CSceneControl::RequestVersusLoad(0, 0);
            break;
        case 13:
            r.stageIndex = routeEnd;
            ChangeScene(kSceneEnding);
            break;
        default:
            keep = 0;
            CSceneControl::RequestWinDemo();
            break;
        }
    }
    services.core->WriteBattleLogLine("DemoBattle DemoOut", true);
    ReleaseBattle(keep, 0);
    return 1;
}

int32_t& IntroPreRunWord() { return Battle().introPreRun; }

void PlaceFighterAtSide(int32_t slot, int32_t side, bool wide)
{
    CBattleWorld& w = Battle();
    PLAYER_DATA& p = w.Player(slot);
    const int32_t sign = side % 2 ? 1 : -1;
    if (IsFollower(p)) {
        PlaceFollower(w, p);
    } else {
        p.posX = wide ? sign * 1280 * 128 : sign * 128 * StartDistance(p, false);
    }
    SetFacing(p, uint8_t(side % 2));
}

int32_t MoveToStartPosition(CHARA_DATA& o)
{
    const int32_t sign = o.side % 2 ? 1 : -1;
    o.posX = sign * 128 * StartDistance(o, false);
    SetFacing(o, uint8_t(o.ownerSlot % 2));
    return chara::WorldX(o);
}

void PlaceFightersAtSides(bool wide)
{
    ForEachFighter(Battle(), [wide](PLAYER_DATA&, int32_t slot) { PlaceFighterAtSide(slot, slot % 2, wide); });
}

void PlaceFightersByEntranceCode(int32_t code)
{
    CBattleWorld& w = Battle();
    const int32_t local = w.status.localSide;
    if (code == 110 || code == 111 || code == 120 || code == 121) {
        static constexpr int32_t kLocal0[] = {10, 11, 20, 21};
        static constexpr int32_t kLocal1[] = {11, 10, 21, 20};
        const int index = (code - 110) / 10 * 2 + (code % 10);
        code = local == 1 ? kLocal1[index] : kLocal0[index];
    }
    const int32_t half = GetCurrentStageEntry()->stageWidth / 2;
    ForEachFighter(w, [&](PLAYER_DATA& p, int32_t slot) {
        const int32_t side = slot % 2;
        const bool isLocal = side == local;
        switch (code) {
        case 2: PlaceFighterAtSide(slot, 1 - side, false); return;
        case 30: PlaceFighterAtSide(slot, side, true); return;
        case 130: PlaceFighterAtSide(slot, 1 - side, true); return;
        case 200: return;
        case 10: case 11: case 20: case 21: break;
        default: PlaceFighterAtSide(slot, side, false); return;
        }
        if (IsFollower(p)) {
            PlaceFollower(w, p);
            return;
        }
        const int32_t x = (code == 10 || code == 20) ? half * 128 : -half * 128;
        uint8_t facing = 0;
        int32_t shift = 0;
        switch (code) {
        case 10: facing = isLocal ? 0 : 1; shift = isLocal ? -10 : 0; break;
        case 11: facing = isLocal ? 1 : 0; shift = isLocal ? 10 : 0; break;
        case 20: facing = isLocal ? 1 : 0; shift = isLocal ? 0 : -10; break;
        case 21: facing = isLocal ? 0 : 1; shift = isLocal ? 0 : 10; break;
        }
        p.posX = x + shift;
        SetFacing(p, facing);
    });
    UpdateBattleCamera(false);
    StartRoundView();
}

void RestartBattleForRound(int32_t roundIndex)
{
    CBattleWorld& w = Battle();
    const int32_t kept = w.roundWins.roundIndex;
    if (roundIndex >= 0) w.roundWins.roundIndex = roundIndex;
    // The characters a talk brought onto the stage leave with the round it interrupted.
    FreeTalkNpcCharas();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        p.input.Clear();
        p.rawInput.Clear();
        p.roundEndFlags = 0;
        if (p.talk) p.talk->Reset();
    }
    ResetBattleEffects();
    // The set-up words are cleared with the effects: the restarted round starts untinted.
    ResetStageColors();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse || (slot >= 2 && !IsFollower(p))) continue;
        chara::TurnToEnemy(p);
        chara::SetEntranceMove(p);
    }
    PlaceFightersAtSides(false);
    IntroPreRunWord() = 1;
    StepBattleStartFrames();
    IntroPreRunWord() = 0;
    UpdateBattleCamera(false);
    StartRoundView();
    w.roundWins.roundIndex = kept;
}

bool IsSkipRequested()
{
    CBattleWorld& w = Battle();
    if (w.roundWins.roundIndex != 0) return false;
    // A replay holds the fighters' inputs, not the pads. While one is recorded or played, the
    // skip comes from the human fighters' inputs alone (as in a network match, whose peers share
    // no pads), so a playback shortens the opening on the frame the match did, and a press of the
    // viewer, which the match never saw, does not.
    if (w.Services().replay->ReplayMode() != 0 || w.Services().online->IsNetworkBattle()) return MainPlayerPressedButton(w);
    const bool single = w.status.battleMode == 0;
    for (int32_t side = 0; side < 2; ++side) {
        if (single && side != w.status.localSide) continue;
        if (GetMatchSlot(side).computer) continue;
        if (SkipButtonOnPad(GetPlayerPad(side))) return true;
    }
    return MainPlayerPressedButton(w);
}
