// Where the running battle stands: whether the fight and its time are running, whether the battle
// is frozen (paused or stopped by the network) or fast-forwarding, whether it is a training battle,
// and its fighters in drawing-rank order. Modules of every level ask these; they read the battle's
// records only, so they build below the frame modules that ask them.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/world/btlprocessstate.h"

class CBattleWorld;
class CHARA_DATA;

// Paused or stopped by the network.
bool IsBattleFrozen(const CBattleWorld& w);
// The same from the battle-process words, inline: the per-object passes ask it for every object.
inline bool IsBattleFrozen(const BATTLE_PROCESS_STATE& g) { return g.NetworkStop || g.PauseFlag; }
bool IsBattleFastForwarding();
// The pause flag takes the pending pause request; the halt flag is set while the battle is paused
// or stopped by the network. Returns the halt flag.
int32_t RefreshBattleHaltFlags();

// TrainingAC (battle mode 0, play kind 1) or training (battle mode 3).
bool IsTrainingBattle(const CBattleWorld& w);
// The same for the running battle.
bool IsTrainingBattle();

// The fighters of the character list in drawing-rank order.
struct FIGHTER_ORDER {
    std::array<CHARA_DATA*, 12> fighters{};
    int count = 0;
};
FIGHTER_ORDER GetFightersByDrawPriority();

// Time-flow queries.
int IsBattleTimeFlowing();
int IsRoundFlowIdle();
int IsFightInProgress();
