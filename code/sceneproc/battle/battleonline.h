// The battle's online neighbour in the running program: whether the battle is a network battle,
// the kind of online match, and where a decided online match is reported (the match layer's result
// report). Connected to the program's battle at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "code/btlfunc/world/btlservices.h"
#include "network/rollback/rollbackchecksum.h"

#include "code/sceneproc/battle/onlinehooks.h"

class CBattleWorld;

// Who counts a play now: online play (a room spectator's too) with this machine's side, and the
// replay control's mode.
PLAY_COUNT_CONTEXT CurrentPlayCountContext();

class CBattleOnlineLink : public IBattleOnlineServices {
public:
    bool IsNetworkBattle() override;
    // The network-halt flag of the frame preparation: online play (a spectator's too) halts while
    // the network layer reports its peer failed; a battle played beside a room (its training)
    // halts while the room joins, takes a member back or runs a match, or while its extra menu is
    // open over the battle. No battle runs beside a lobby search here, so the lobby holds none.
    int32_t ComputeNetworkStopPending() override;
    // The match layer's round-trip probe ring, cleared under the match layer's lock at the start of
    // every round.
    void ResetRttProbeRing() override;
    // The match's local (0) and remote (1) sides; -1 outside an online match.
    int32_t MatchSideNumber(int which) override;
    // The match session's role: 1 the player who asks for the connection, 0 the one who waits for
    // it, -1 no player (a spectator).
    int32_t MatchRole() override;
    // The online battle's end code of the network layer: the battle's wait for its peer sets 11
    // (rank match) or 16 (player match) when it runs out, unless another end code came first.
    bool NetworkErrorPending() override;
    void SetNetworkError(int32_t code) override;
    int32_t LobbyKind() override;
    // The room's extra menu over the battle's rounds, as the program connected it.
    void RaiseRoomExtraMenu() override;
    // The match layer's battle counter, raised by 1: each round of a network battle seeds the
    // battle's generator with it. It goes back with a rolled-back battle, so a round created again
    // in a re-simulated frame draws the same numbers as the first time.
    int32_t TakeNetworkBattleCounter() override;
    void ReportMatchResult(int32_t winner, int32_t chara0, int32_t chara1) override;
    // A network battle that waited too long for its peer leaves the joined sessions.
    void EndOnlineSession() override;
    // The rollback session: its presence, its confirmed frame, its idle poll and its frame step.
    bool HasRollbackSession() override;
    uint32_t ConfirmedLogicFrame() override;
    bool IsResimulatedFrame() override;
    void StopRollbackSimulation() override;
    void RollbackIdle() override;
    int32_t RollbackFrameStep() override;
    // The local side's pad: start held (any button of its device's start mask). A re-simulated
    // frame reads no pad; its frame was counted when it first ran.
    void StepSeriesQuitWatch() override;
    // The local player's index in a network battle: its side (negative for a spectator and
    // outside a network battle).
    int32_t LocalNetworkPlayer() override;
    // The network battle's ping display: the connection-quality line, as the program connected it.
    void StepPingDisplay() override;
    // The spectator's input display of a room battle, as the program connected it.
    void SpectatorStep(bool logic, bool draw) override;
    // The draw pass's online screen step: the room's extra menu, the disconnect watch during an
    // online replay's playback and the spectator overlay, as the program connected them.
    void OnlineMenusStep() override;
};

// The battle's draw-pass step for the match layer: the series quit prompt, the opponent-left
// window and the background match notice, as the program connected them.
void DrawBattleMatchOverlays();
// The end of every drawn battle frame: the online menus' card cache step, as the program
// connected it.
void RunBattleFrameEndStep();

// The battle's disconnect watch step; unset does nothing.
void SetBattleDisconnectWatch(void (*step)());
// The room's extra menu over the battle, run before the disconnect watch; unset does nothing.
void SetBattleRoomMenuStep(void (*step)());
// What a player match's round creation does to the room's extra menu; unset does nothing.
void SetBattleRoomMenuRaise(void (*raise)());
// The spectator's input display (the battle's logic and draw passes) and the spectator overlay
// (after the disconnect watch); unset does nothing.
void SetBattleSpectatorStep(void (*step)(bool logic, bool draw));
void SetBattleWatchModeStep(void (*step)());

// The battle's match overlays; they draw with the screens' fonts and sheets, so the program puts
// them in place. Unset ones draw nothing.
struct BATTLE_MATCH_OVERLAYS {
    void (*drawQuitPrompt)() = nullptr;
    void (*updateMatchWindow)() = nullptr;
    void (*drawMatchNotice)() = nullptr;
    void (*drawStatusLine)(int show) = nullptr;
};
void SetBattleMatchOverlays(const BATTLE_MATCH_OVERLAYS& overlays);
// The step run at the end of every drawn battle frame (the online menus' card cache); null runs
// nothing.
void SetBattleFrameEndStep(void (*step)());

// Connects the online neighbour and gives the rollback session the battle's frame and snapshot.
void ConnectBattleOnline(CBattleWorld& battle);

// The match error that takes an online match's screens away (the battle, the versus screen, the
// screens after it) to the online menu: the network layer's battle end code (a lost peer, a stop
// of the room's match, a leave chosen in the room's menu, a connection problem), except the end
// code of a seat given up from the room's menu (15), with which the match goes on to its end and
// the room takes the player back after it; 0 for none.
[[nodiscard]] int32_t OnlineMatchErrorCode();

// The local side's 16 bytes of input for the rollback session: word 0 its direction (keyboard and
// pad), word 2 its battle buttons under the pad configuration, big-endian; words 1 and 3 zero.
void BuildRollbackLocalInput(uint8_t out[16]);
// The same 16 bytes from the pad of the given side.
void BuildRollbackSideInput(int side, uint8_t out[16]);

// While the rollback session waits for the peer, the now-loading animation shows at this layer
// over the battle; it starts again on the first waiting frame.
constexpr int32_t kRollbackWaitIndicatorLayer = 1107;
void ShowRollbackWaitIndicator();

// The battle snapshot of the running battle: the deferred achievement queue, the whole-battle
// image behind its length, and for the rollback variant (1) the five network match words. 0 when
// it does not fit; a load of a short or corrupt snapshot returns false and changes nothing. A
// running checksum over `out`, when given, sums the snapshot as it is written (the caller finishes
// it at the end of what was written).
size_t SaveBattleSnapshot(int32_t variant, std::span<uint8_t> out, CRollbackChecksum* sum = nullptr);
bool LoadBattleSnapshot(int32_t variant, std::span<const uint8_t> in);
