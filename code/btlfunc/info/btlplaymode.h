// The battle's play mode: the mode start's words beside the battle status and the predicates of
// the current battle mode and play kind that the battle, the scenes and the records ask. The mode
// start itself (StartGameMode) is the scenes' (code/sceneproc/modes/gamemode.h).
#pragma once

#include <cstdint>

#include "code/btlfunc/info/btlstatus.h"

// Battle modes: 0 single-player, 1 versus a player, 2 versus the CPU, 3 training, 4 tutorial,
// 5 skill training, 6 other. Requested play kinds (battle mode 0): 0 arcade, 1 training with arcade
// rules, 2 score attack, 3 time attack, 4 survival, 5 story, 8 CPU battle; -1 none.
// The battle mode, play kind, requested kind, arcade variants and kind keeping live in the battle
// status (GetBtlStatus); these are the mode start's further words.
struct GameModeWords {
    int32_t extraA = -1;
    int32_t extraB = -1;
    // The replay control's mode: 1 while a versus match is played (it may be recorded).
    int32_t replayMode = 0;
};
GameModeWords& GetGameModeWords();

// Arcade play (battle mode 0, play kind 0) started with a special kind.
[[nodiscard]] bool IsNormalBattleSpecial();

// Single play: battle mode 0, no kind yet, the requested kind, no arcade variant; the kind is kept
// at the end unless the request was -1. The reset form requests 0 and keeps the kind.
void StartSinglePlay(int32_t requested);
void ResetSinglePlay();
// A kept kind becomes the requested kind again; the play kind is -1 afterwards.
void EndSinglePlay();
// The mode predicates of the current battle mode and play kind.
[[nodiscard]] bool IsNormalBattle();
[[nodiscard]] bool IsTrainingAC();
[[nodiscard]] bool IsScoreAttack();
[[nodiscard]] bool IsTimeAttack();
[[nodiscard]] bool IsSurvival();
// Training with arcade rules or training (mode 3); the practice form adds the tutorial and skill
// training (modes 4 and 5).
[[nodiscard]] bool IsAnyTraining();
[[nodiscard]] bool IsPracticeBattle();
// The replay control's mode: 1 recording, 2 playback.
[[nodiscard]] bool IsReplayRecording();
[[nodiscard]] bool IsReplayPlayback();
