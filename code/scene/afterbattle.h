// The after-battle scene's decisions that depend only on the match: which win demo is shown (the
// winner's scripted demo, nothing, or a still of the last battle frame), where its step machine
// starts, and the 30-frame fade-in over the captured frame.
#pragma once

#include <cstdint>

// Match-result codes the round flow leaves at the match end.
constexpr int32_t kMatchResultNormal = 0, kMatchResultIrregular = 1, kMatchResultSetOver = 2,
                  kMatchResultLost = 3, kMatchResultCleared = 100;
// Steps of the after-battle step machine the choice can lead to.
constexpr int32_t kAfterBattleStepSync = 2, kAfterBattleStepWinDemo = 3, kAfterBattleStepGameOver = 14;

struct WIN_DEMO_CONTEXT {
    int32_t resultCode = 0;
    int32_t playType = 0;  // 0 single player, 1-2 versus, 3 and up other play
    int32_t modeCode = 0;  // single player: 0 arcade, 2 score attack, 3 time attack, 4 survival
    bool online = false;
    bool roomSpectator = false;  // a room session member without a member index
    bool challengerReturn = false;
    bool specialArcade = false;  // either special arcade flag of the battle status
    bool lost = false;           // the battle result's local-player-lost flag
    bool cpuVsCpu = false;
    bool normalArcadeWithoutDemo = false;  // normal arcade battle whose stage entry has "windemo" 0
};

struct WIN_DEMO_CHOICE {
    int32_t kind = 0;  // 0 scripted demo, 1 nothing, 2 nothing then game over, 3 darkening still, 4 still
    int32_t step = kAfterBattleStepWinDemo;
    int32_t stepAfterSync = 0;
    bool creditEntry = false;  // the credit overlay's player entry is called with 1
};

WIN_DEMO_CHOICE ChooseWinDemoKind(const WIN_DEMO_CONTEXT& c);
// (30 - entryFrames) x 255 / 30 during the first 30 frames, 0 after and for kinds 1 and 2.
int32_t GetWinDemoFadeIn(int32_t kind, int32_t entryFrames);
bool IsWinDemoBackgroundShown(int32_t kind);
