// The intro that opens every round: the fade, the cockpit hidden for the round start, the battle
// music, the round call and FIGHT, the skip of the entrances, the tutorial lesson talk. One
// record drives it; it travels with the battle state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "code/btlfunc/rounds/btlroundintro.h"

// The current battle's intro record.
BATTLE_INTRO& GetBattleIntro();
// The intro's pre-run word and the battle's fast-forward flag: 5 bytes.
size_t SaveIntroPreRun(std::span<uint8_t> out);
size_t LoadIntroPreRun(std::span<const uint8_t> in);

// The current battle's round intro word: 2 after the round set-up, 1 once the round call is
// released, 0 when the FIGHT call has finished.
int32_t& RoundIntroState();
// The stage is drawn only while this is set.
uint8_t& StageDrawingSwitch();
// The running scene when it can host a talk (1 the battle), set by the scene switch.
int32_t& TalkHostScene();

// The global music-start request of the intro and its own; the training music option.
void RequestIntroBgmStart();

// One state step; *done becomes 1 when a talk finished.
void UpdateBattleIntro(int32_t* done);
// Every battle frame: the state step (not while paused or stopped), the announcers, the music, the
// fade drawing.
void StepBattleIntro(bool update, bool draw);
// The alpha of the intro's black rectangle for the record's fade (0 when nothing is drawn).
int32_t IntroFadeAlpha(const BATTLE_INTRO& intro);
