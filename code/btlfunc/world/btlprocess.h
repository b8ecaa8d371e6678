// The battle process: the battle scene's frame function, one battle frame with its logic, draw
// and housekeeping halves, round creation, the ordered frame step, the battle release, and the
// three object passes the frame step runs at fixed points.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlfightstate.h"

struct BATTLE_FRAME_FLAGS {
    uint8_t logic = 0;
    uint8_t draw = 0;
    uint8_t housekeeping = 0;
};

// Fast-forward frames one game frame may run at most: a sequencer that never clears the flag
// cannot hold the game thread (one minute of battle).
constexpr int kFastForwardFrameLimit = 3600;

bool BattleSceneFrame();
// Frames a network battle waits for a silent peer before the session ends (0: no limit).
constexpr int32_t kPeerNotAnswering = 0x7FFFFFFF;
int32_t NetworkWaitLimit(int32_t lobbyKind, int32_t matchRole, bool peerSeen);
int RunBattleFrame(int logic, int draw, int housekeeping);
int PrepareBattleFrame(const BATTLE_FRAME_FLAGS& flags);
int CreateBattleRound();
int BattleFrameStep(const BATTLE_FRAME_FLAGS& flags);
void ReleaseBattle(int fullRelease, int mode);
void StopBattleSounds(int mode);
void CloseBattlePauseMenuAndRelease(int mode);
void StopMusicIfChanged(int mode);
// Six silent frames of commands and character updates after the round set-up.
void StepBattleStartFrames();

// Object passes of the frame step.
void RunPlayerPrePass();
void RunFighterCommandPass();
void RunPlayerFrameCommands();
