// The intro that opens every round: the fade, the cockpit hidden for the round start, the battle
// music, the round call and FIGHT, the skip of the entrances, the tutorial lesson talk. One
// record drives it; it travels with the battle state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct BATTLE_INTRO {
    static constexpr size_t kStateSize = 36;
    static constexpr int32_t kOver = 14;

    int32_t state = 0;
    int32_t entered = 1;
    int32_t counter = 0;
    int32_t fadeKind = 0;   // 0 from black, 10 towards black, 11 from black over the screen size
    int32_t fadeValue = 0;  // 0-10000
    int32_t heldFrames = 0;
    int32_t fadeStep = 333;
    int32_t bgmChanged = 0;
    int32_t startBgm = 0;

    // State 0 with a fade from 0 (fromZero) or from 10000; the fast-forward flag cleared.
    void Reset(bool fromZero = true);
    void StartFade(bool fromZero, int32_t frames, int32_t kind);
    [[nodiscard]] bool IsFadeDone(int32_t holdFrames) const;
    void Enter(int32_t next);

    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};

BATTLE_INTRO& GetBattleIntro();
// Gives the battle snapshot the intro record, its pre-run word and the round-intro word (the scene
// start-up does this once).
void RegisterRoundIntroSnapshot();
// The intro's pre-run word and the battle's fast-forward flag: 5 bytes.
size_t SaveIntroPreRun(std::span<uint8_t> out);
size_t LoadIntroPreRun(std::span<const uint8_t> in);

// 2 after the round set-up, 1 once the round call is released, 0 when the FIGHT call has finished.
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
