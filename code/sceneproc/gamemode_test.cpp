// Single-play start and end and the mode predicates.
#include "code/sceneproc/gamemode.h"

#include <gtest/gtest.h>

#include "code/scene/frontend.h"

// Both accessors return shared records, so each step works on what the previous ones left. A kind
// written after StartSinglePlay(3) reaches requestedKind when EndSinglePlay runs, while one
// written after StartSinglePlay(-1) is dropped and requestedKind becomes -1.
TEST(GameModeWords, SinglePlayKeepsItsKindOnlyWhenAsked)
{
    GetPlayModeState().playType = 2;
    GetGameModeWords().bossRush = 1;
    StartSinglePlay(3);
    EXPECT_EQ(GetPlayModeState().playType, 0);
    EXPECT_EQ(GetGameModeWords().playKind, -1);
    EXPECT_EQ(GetGameModeWords().bossRush, 0);
    GetGameModeWords().playKind = 4;
    EndSinglePlay();
    EXPECT_EQ(GetGameModeWords().requestedKind, 4) << "kept";
    EXPECT_EQ(GetGameModeWords().playKind, -1);
    StartSinglePlay(-1);
    GetGameModeWords().playKind = 2;
    EndSinglePlay();
    EXPECT_EQ(GetGameModeWords().requestedKind, -1) << "a start without a request keeps nothing";
    ResetSinglePlay();
    EXPECT_EQ(GetGameModeWords().requestedKind, 0);
    EXPECT_EQ(GetGameModeWords().keepKind, 1);

    struct Case {
        int32_t mode, kind;
        bool normal, special, training, practice;
    };
    // Columns are play type, play kind and the four expected answers. Kind 1 counts as training
    // under types 0 and 3 alike, types 4 and 5 are practice without being training, and type 1
    // with kind 0 matches no predicate.
    const Case cases[] = {
        {0, 0, true, false, false, false}, {0, 1, false, false, true, true}, {3, 1, false, false, true, true},
        {4, 0, false, false, false, true}, {5, 0, false, false, false, true}, {1, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        GetPlayModeState().playType = c.mode;
        GetGameModeWords().playKind = c.kind;
        EXPECT_EQ(IsNormalBattle(), c.normal) << c.mode << " " << c.kind;
        EXPECT_EQ(IsNormalBattleSpecial(), c.special) << c.mode << " " << c.kind;
        EXPECT_EQ(IsAnyTraining(), c.training) << c.mode << " " << c.kind;
        EXPECT_EQ(IsPracticeBattle(), c.practice) << c.mode << " " << c.kind;
    }
    GetPlayModeState().playType = 0;
    GetGameModeWords().playKind = 0;
    // Type 0 with kind 0 answered false in the table's first row, so specialArcade alone turns
    // this predicate on.
    GetGameModeWords().specialArcade = 1;
    EXPECT_TRUE(IsNormalBattleSpecial());
    GetGameModeWords().replayMode = 1;
    EXPECT_TRUE(IsReplayRecording());
    EXPECT_FALSE(IsReplayPlayback());
    GetGameModeWords().replayMode = 2;
    EXPECT_TRUE(IsReplayPlayback());
    // Puts the defaults back, or replayMode 2 would leak into later tests.
    GetGameModeWords() = GameModeWords{};
    GetPlayModeState() = PlayModeState{};
}
