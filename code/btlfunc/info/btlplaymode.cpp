/*
 * Starts and ends a single play by writing the shared battle status, and answers questions about
 * the current mode by reading it back. A start clears the play kind to -1, so the single-kind
 * predicates stay false until a kind is set. The replay predicates read separate words held here.
 */
#include "code/btlfunc/info/btlplaymode.h"

#include "code/btlfunc/rounds/btllessonmode.h"

namespace {
GameModeWords g_words;
}  // namespace

GameModeWords& GetGameModeWords()
{
    return g_words;
}

namespace {
bool IsSingleKind(int32_t kind)
{
    const BTL_STATUS& s = GetBtlStatus();
    // The mode is tested too because playKind can still hold a value while another battle mode is
    // set.
    return s.battleMode == 0 && s.playKind == kind;
}
}  // namespace

void StartSinglePlay(int32_t requested)
{
    BTL_STATUS& s = GetBtlStatus();
    s.battleMode = 0;
    s.playKind = -1;
    s.requestedKind = requested;
    s.bossRush = 0;
    s.specialArcade = 0;
    s.keepKind = requested != -1 ? 1 : 0;
}

void ResetSinglePlay()
{
    StartSinglePlay(0);
    GetBtlStatus().keepKind = 1;
}

void EndSinglePlay()
{
    BTL_STATUS& s = GetBtlStatus();
    // The -1 test lets a second call leave requestedKind alone, since the first call has already
    // cleared playKind.
    if (s.keepKind != 0 && s.playKind != -1) s.requestedKind = s.playKind;
    s.playKind = -1;
}

bool IsNormalBattle() { return IsSingleKind(0); }
bool IsTrainingAC() { return IsSingleKind(1); }
bool IsScoreAttack() { return IsSingleKind(2); }
bool IsTimeAttack() { return IsSingleKind(3); }
bool IsSurvival() { return IsSingleKind(4); }

bool IsAnyTraining()
{
    return IsTrainingAC() || GetBtlStatus().battleMode == 3;
}

bool IsPracticeBattle()
{
    const int32_t mode = GetBtlStatus().battleMode;
    return IsTrainingAC() || mode == 3 || IsLessonBattleMode(mode);
}

bool IsReplayRecording()
{
    return g_words.replayMode == 1;
}

bool IsReplayPlayback()
{
    return g_words.replayMode == 2;
}

bool IsNormalBattleSpecial()
{
    return IsNormalBattle() && (GetBtlStatus().bossRush != 0 || GetBtlStatus().specialArcade != 0);
}
