// The player records in a match played from the first frame: the character select prepares the
// playing side's record as a guest and pays its game-start points, the versus screen counts the
// battle start into the system save data, and the count survives a system save and a fresh load.
// An arcade clear pays the system record's point wallet, which the main menu saves.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/btlfunc/info/playerselect.h"
#include "code/main/arcadeclear_scenario_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/profiletables.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

// The records' sources are what start-up installs before the first frame.
class PlayerRecordScenario : public ArcadeClearScenario {};

int32_t CounterOf(int32_t chara) { return chara == 3 || chara == 5 || chara == 6 || chara == 9 ? 0 : 1; }

TEST_F(PlayerRecordScenario, AVersusMatchPreparesTheSideRecordAndCountsItsBattleStartIntoTheSave)
{
    const uint8_t* counters = GetSystemSaveData().BattleStartCounters();
    ASSERT_EQ(counters[0], 0);
    ASSERT_EQ(counters[1], 0);

    PickVersusTheComputer();
    const int32_t chara = GetPlayerSelect(0).chara;
    const CPlayerResult& side = GetSidePlayerResult(0);
    EXPECT_EQ(side.inUse, 1);
    EXPECT_EQ(side.guest, 1);
    EXPECT_EQ(side.setupCount, 1);
    EXPECT_EQ(side.GetPlayPoints(), GetPlayBonusTable()[0]) << "the game-start points; no versus-start in play against the computer";
    EXPECT_EQ(side.block[record_block::kSelectedChara], chara);
    EXPECT_EQ(GetSidePlayerResult(1).inUse, 0) << "the computer's side takes no record";
    EXPECT_EQ(counters[0] + counters[1], 0) << "against the computer the select does not count the start";

    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    EXPECT_EQ(counters[CounterOf(chara)], 1) << "the versus screen counts the player's side once";
    EXPECT_EQ(counters[1 - CounterOf(chara)], 0);

    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 40000));
    BeginSystemSave();
    FinishSaveFlow();
    ResetSystemSaveData();
    ASSERT_EQ(GetSystemSaveData().BattleStartCounters()[CounterOf(chara)], 0);
    ReloadSystemData();
    EXPECT_EQ(GetSystemSaveData().BattleStartCounters()[CounterOf(chara)], 1) << "the count survives a save and a load";
}

// The three stages of the sample course pay 300 points each into the system record's wallet; the
// single-player menu announces them once, the main menu saves them with the system data, and a
// new start reads them back.
TEST_F(PlayerRecordScenario, AnArcadeClearPaysTheWalletWhichTheMainMenuSaves)
{
    EnterMainMenuFromBoot();
    ASSERT_EQ(GetPointWallet(), 0u);
    ASSERT_NO_FATAL_FAILURE(ClearArcadeCourse());
    EXPECT_EQ(gainNotice_, "Gained 900 points.") << "the clearing run's three stages";
    EXPECT_GE(pointsEarned_, 900u);
    EXPECT_EQ(GetPointWallet(), pointsEarned_);
    EXPECT_EQ(GetSidePlayerResult(0).guest, 1) << "the run was played as a guest";

    // The main menu writes the system data once it has faded in.
    ASSERT_TRUE(RunUntilLoaded([] { return !IsSaveLoadBusy() && GetSystemDataChanged() == 0; })) << "the main menu saves";
    SetPointWallet(0);
    ASSERT_NO_FATAL_FAILURE(ReloadSystemData());
    EXPECT_EQ(GetPointWallet(), pointsEarned_) << "kept over a restart";
    EXPECT_EQ(PendingPoints(), 0) << "announced once";
}

}  // namespace
