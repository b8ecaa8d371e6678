#include "code/scene/trainingmenu/trainingcharasettings.h"

#include <gtest/gtest.h>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/trainingsetting.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/sceneproc/framework/scenestate.h"
#include "code/scene/matchprep/vsload.h"

namespace {

constexpr int32_t kChara = 5;
constexpr int32_t kOtherChara = 6;
constexpr int32_t kSavedColor = 4;

class TrainingColor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSideCharaRecords();
        for (int32_t side = 0; side < 2; ++side) {
            GetCharaSelectSide(side).committed = 0;
            GetCharaSelectSide(side).color = 7;
            GetPcInfo(side).chara = kChara;
            GetPcInfo(side).color = 0;
            GetSideCharaRecord(side, kChara).favouriteColor = kSavedColor;
            GetSideCharaRecord(side, kOtherChara).favouriteColor = kSavedColor;
        }
        // Colour 12 (bit 2) unlocked for the test character; 13 stays locked.
        SetCharaColorMaskBit(kChara, 2);
    }
    void TearDown() override
    {
        ResetSideCharaRecords();
        GetTrainingSetting() = TRAINING_SETTING{};
    }
};

TEST_F(TrainingColor, TheUnlockCheckKeepsOpenAndUnlockedColoursAndReplacesLockedOnes)
{
    struct Case {
        int32_t asked, check, expected;
    };
    const Case cases[] = {
        {3, 1, 3},            // basic colours are always open
        {12, 1, 12},          // unlocked for the character
        {13, 1, kSavedColor}, // locked: the side's saved colour for the character
        {13, 0, 13},          // without the check the colour stands
        {42, 1, 42},          // custom colours are open
        {-1, 1, 7},           // negative: character select's current colour
    };
    for (const Case& c : cases) {
        SetPlayerColor(1, c.asked, 0, c.check);
        EXPECT_EQ(GetCharaSelectSide(1).color, c.expected) << c.asked;
        EXPECT_EQ(GetPlayerSelect(1).color, c.expected) << c.asked;
        EXPECT_EQ(GetPcInfo(1).color, c.expected) << c.asked;
        GetCharaSelectSide(1).color = 7;
    }
}

TEST_F(TrainingColor, ChangedCharactersTakeAColourTheyMayWear)
{
    Battle().status.localSide = 0;
    GetPcInfo(0).color = 12;  // unlocked for the local character, which stays
    GetPcInfo(1).color = 12;  // the dummy changes to a character without colour 12
    TRAINING_SETTING& set = GetTrainingSetting();
    set[TRAINING_SETTING::kCharaChoice0] = kChara;
    set[TRAINING_SETTING::kCharaChoice1] = kOtherChara;
    set.words[TRAINING_SETTING::kRecoveryMoves] = 3;
    ApplyTrainingCharaSettings();
    EXPECT_EQ(GetPcInfo(0).chara, kChara);
    EXPECT_EQ(GetPcInfo(0).color, 12);
    EXPECT_EQ(GetPcInfo(1).chara, kOtherChara);
    EXPECT_EQ(GetCharaSelectSide(1).chara, kOtherChara);
    EXPECT_EQ(GetPcInfo(1).color, kSavedColor);
    EXPECT_EQ(GetPlayerSelect(1).color, kSavedColor);
    EXPECT_EQ(set.words[TRAINING_SETTING::kRecoveryMoves], 0);
}

TEST_F(TrainingColor, ArcadeTrainingKeepsThePairingInTheLocalClockWords)
{
    BTL_STATUS& status = Battle().status;
    const BTL_STATUS saved = status;
    status.localSide = 1;
    status.battleMode = 0;
    status.playKind = 1;
    GetPcInfo(1).acTraining.words.fill(-1);
    GetPcInfo(1).color = 2;
    TRAINING_SETTING& set = GetTrainingSetting();
    set[TRAINING_SETTING::kCharaChoice0] = kOtherChara;
    set[TRAINING_SETTING::kCharaChoice1] = kChara;
    ApplyTrainingCharaSettings();
    const auto& w = GetPcInfo(1).acTraining.words;
    EXPECT_EQ(w[2], kChara);
    EXPECT_EQ(w[3], 2);
    EXPECT_EQ(w[4], kOtherChara);
    EXPECT_EQ(w[5], set[TRAINING_SETTING::kStageChoice]);
    // The waiting character's words stay.
    EXPECT_EQ(w[6], -1);
    EXPECT_EQ(w[7], -1);
    status = saved;
}

// The pairing arcade training keeps in the local clock words sets up its next battle and the
// challenger's versus match: the practice character in its colour, or the saved colour where the
// character may not wear it.
TEST_F(TrainingColor, ArcadeTrainingBattlesAndTheChallengersMatchTakeThePracticePairing)
{
    BTL_STATUS& status = Battle().status;
    const BTL_STATUS saved = status;
    const int32_t savedStage = GetBattleStageIndex();
    const SceneState savedScene = GetSceneState();
    struct Case {
        int32_t color, expected;
    } const cases[] = {{12, 12}, {13, kSavedColor}};
    for (const Case& c : cases) {
        status.localSide = 1;
        status.battleMode = 0;
        status.playKind = 1;
        GetPcInfo(1).chara = kOtherChara;
        auto& w = GetPcInfo(1).acTraining.words;
        w[2] = kChara;
        w[3] = c.color;
        w[4] = kOtherChara;
        w[5] = 0;
        SetupArcadeMatch();
        EXPECT_EQ(GetPlayerSelect(1).chara, kChara);
        EXPECT_EQ(GetPcInfo(1).chara, kChara);
        EXPECT_EQ(GetPlayerSelect(1).color, c.expected) << c.color;
        EXPECT_EQ(GetPlayerSelect(0).chara, kOtherChara) << "the opponent";
        EXPECT_EQ(GetPlayerSelect(0).color, 0) << "the opponent";

        GetPlayerSelect(1).chara = kOtherChara;
        GetPlayerSelect(1).color = 0;
        GetSceneState() = savedScene;
        GetPcInfo(1).matchCount = GetPcInfo(1).winCount = GetPcInfo(1).winStreak = 3;
        SwitchToVersusMode();
        EXPECT_EQ(status.battleMode, 1);
        EXPECT_EQ(GetSceneState().sceneId, kSceneCharaSelectId) << "the challenger goes to the character select";
        EXPECT_EQ(GetSceneState().entryParameter, 1);
        EXPECT_EQ(GetAfterBattleState().challengerReturn, 2);
        EXPECT_EQ(GetPcInfo(1).matchCount + GetPcInfo(1).winCount + GetPcInfo(1).winStreak, 0);
        EXPECT_EQ(GetPlayerSelect(1).chara, kChara);
        EXPECT_EQ(GetPcInfo(1).color, c.expected) << c.color;
        EXPECT_EQ(GetPlayerSelect(1).color, c.expected) << c.color;
    }
    // Outside arcade training the switch leaves the selection alone; so does a switch made at
    // the character select itself.
    GetPlayerSelect(1).chara = kOtherChara;
    GetSceneState() = savedScene;
    SwitchToVersusMode();
    EXPECT_EQ(GetPlayerSelect(1).chara, kOtherChara);
    status.battleMode = 0;
    status.playKind = 1;
    GetSceneState().sceneId = kSceneCharaSelectId;
    SwitchToVersusMode();
    EXPECT_EQ(status.battleMode, 1);
    EXPECT_EQ(GetPlayerSelect(1).chara, kOtherChara);
    GetSceneState() = savedScene;
    GetAfterBattleState().challengerReturn = 0;
    status = saved;
    SetBattleStageIndex(savedStage);
}

}  // namespace

// A chosen music goes to the local record; the random choice (0) draws a track from the panel's
// list (track 1 from an empty list) and stays random in the settings.
TEST_F(TrainingColor, TheRandomMusicChoiceDrawsATrack)
{
    TRAINING_SETTING& set = GetTrainingSetting();
    const int32_t local = Battle().status.localSide & 1;
    set[TRAINING_SETTING::kCharaChoice0] = kChara;
    set[TRAINING_SETTING::kCharaChoice1] = kChara;
    set[TRAINING_SETTING::kMusicChoice] = 5;
    ApplyTrainingCharaSettings();
    EXPECT_EQ(GetPcInfo(local).selectedMusic, 5);
    set[TRAINING_SETTING::kMusicChoice] = 0;
    GetPcInfo(local).selectedMusic = 0;
    ApplyTrainingCharaSettings();
    EXPECT_GE(GetPcInfo(local).selectedMusic, 1);
    EXPECT_EQ(set[TRAINING_SETTING::kMusicChoice], 0);
}
