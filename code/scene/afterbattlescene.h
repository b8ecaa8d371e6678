// The after-battle scene (scene 12): entered by the battle-end dispatch with the battle still
// loaded behind it. It shows the winner's win demo (or nothing, or a still of the last battle
// frame), pays the point awards, then the end menu after versus play, or the continue countdown,
// the next stage, game over or the course end after single play, and finally writes the next
// scene through the leave dispatch. A rematch keeps the battle loaded; every other way out
// releases it.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/afterbattle.h"
#include "code/sceneproc/sound/volumes.h"

// Steps of the step machine.
constexpr int32_t kAfterBattleStepLoad = 0, kAfterBattleStepLoading = 1, kAfterBattleStepEndMenu = 10,
                  kAfterBattleStepContinue = 11, kAfterBattleStepGameClear = 15, kAfterBattleStepLeave = 255,
                  kAfterBattleStepFadeOut = 1024, kAfterBattleStepCloseFadeOut = 1025;
// Leave choices.
constexpr int32_t kLeaveNone = 0, kLeaveCharaSelect = 1, kLeaveRematch = 2, kLeaveMainMenu = 3,
                  kLeaveContinue = 4, kLeaveCourseEnd = 5;
// challengerReturn while a challenger's match that interrupted a single-player course runs.
constexpr int32_t kChallengerJoined = 2;
// The result counter's value for "no win-demo resources, no music restart".
constexpr int32_t kResultCounterNoDemo = 1'111'111;

struct AfterBattleState {
    int32_t step = 0;
    int32_t stepFrames = 0;
    int32_t stepEntered = 0;
    int32_t stepAfterSync = 0;
    int32_t kind = 0;
    int32_t leaveChoice = 0;
    int32_t resultCounter = 0;
    int32_t voiceKind = 0;
    int32_t fadeAlpha = 0;
    uint32_t fadeColour = 0;
    int32_t entryFrames = 0;
    int32_t challengerReturn = 0;
    // The pad-join watch's suspend word was saved at entry (versus play) and is restored on leaving.
    uint8_t padJoinSaved = 0;
    uint8_t lostFlag = 0;
    uint8_t winnerByte = 255;
    VERSUS_MUSIC_FADE bgmFade;
    int32_t plates[4] = {0, -1, 1, -1};
    // Score attack: the local side's score and final score as the win screen counts them
    // (hundredths), copied at entry.
    std::array<uint64_t, 2> scoreCopy{};
    int32_t menuInputAllowed = 0;
    // The match-result code taken at entry (0 normal, 1 irregular, 2 set over, 3 lost, 100 cleared).
    int32_t resultCode = 0;
    // The continue countdown: the player decided to continue.
    int32_t continueDecided = 0;
    // The session's running total of points earned after battles.
    int64_t pointsTotal = 0;
};
AfterBattleState& GetAfterBattleState();
// Score attack: the local side's stage score, held within 0..999,999,999 and written back, is
// copied as the score and the final score (the battle's bonuses are in the score; the final score
// has no extra digits) and kept for the win screen; plate 0 shows the local side's character.
struct BATTLE_PC_INFO;
void TakeScoreAttackCopy(AfterBattleState& st, BATTLE_PC_INFO& local, int32_t localSide);
// The two result plates ({side, character} for side 0, then side 1) of versus play with a winner
// (0 or 1): the winner's plate shows the winner's character, the other plate the loser's.
void SetVersusResultPlates(int32_t (&plates)[4], int32_t winner, int32_t winnerChara, int32_t loserChara);
class CEndMenuStep;
// The end menu the scene shows after versus play.
CEndMenuStep& GetAfterBattleEndMenu();

// The match-result code of the battle that just ended.
int32_t CurrentMatchResultCode();

int32_t AfterBattleSceneFrame();
int32_t AfterBattleUpdate();
// Single play after a loss: the mode's result scene (score attack 8, time attack 7, survival 9;
// answers 0), else the continue countdown (kinds 0 and 4) or game over (answers 1).
int32_t GoToContinueOrResult();
// The end of a single-player course: the mode's result scene or the ending.
int32_t LeaveForCourseEnd(int32_t endingFlag);
// Writes the next scene from the leave choice; 1.
int32_t WinDemoLeaveDispatch();
// Tears the scene down: music, the win demo, the continue screen, optionally the battle.
void LeaveWinDemoScene(int32_t releaseBattle, int32_t clearReplay, int32_t stopMusic);
// Shut-down: releases the win demo (its loader's textures, its script table) and the end menu
// while the device and the script VM still exist; nothing is left for a static destructor.
void ReleaseAfterBattleScene();
// Pays the visit's points from the live state; 1, or 0 in the gallery preview.
int32_t AwardAfterBattlePointsNow();

// The gallery's preview of a win quote: the next visit of the scene shows the winner's demo from
// the given record (its lot seed is the quote; no lot is drawn) with the gallery's voice kind, on
// no battle background, pays nothing and goes back to the gallery (scene 44, entry 0).
struct CSceneWinDemo_St;
void RequestWinDemoGalleryPreview(const CSceneWinDemo_St& status, int32_t voiceKind);
[[nodiscard]] bool IsWinDemoGalleryPreview();
