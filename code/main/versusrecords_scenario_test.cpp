// The side records in a versus match of two players, from the first frame: the character select's
// selectors prepare both records as guests and pay their game-start and versus-start points; the
// match end books the match, the wins and the streaks into both records and pays the winner its
// versus-win points; neither guest record is saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "code/btlfunc/info/playerselect.h"
#include "code/main/match_scenario_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/playerresult/playerresult.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

// The records' sources are what start-up installs before the first frame.
class VersusRecordScenario : public MatchScenario {};

TEST_F(VersusRecordScenario, TwoPlayersMatchIsBookedIntoBothGuestRecordsAndTheWinnerEarnsItsVersusWin)
{
    EnterVersusSelect();
    // The sample table: GameStart 30, VsStart 10, VsWin 20.
    for (int32_t side : {0, 1}) {
        const CPlayerResult& r = GetSidePlayerResult(side);
        EXPECT_EQ(r.inUse, 1) << side;
        EXPECT_EQ(r.guest, 1) << side;
        EXPECT_EQ(r.setupCount, 1) << side;
    }
    // Both take the sample fighter (the right one gets colour 1); the right one, who finished last,
    // decides the stage panel.
    ASSERT_NO_FATAL_FAILURE(PickBothSides(1));
    const int32_t c0 = GetPlayerSelect(0).chara, c1 = GetPlayerSelect(1).chara;
    for (int32_t side : {0, 1}) {
        const CPlayerResult& r = GetSidePlayerResult(side);
        EXPECT_EQ(r.GetPlayPoints(), 40u) << "side " << side << ": the game start and the versus start";
        EXPECT_EQ(r.GetMatches(side == 0 ? c0 : c1, side == 0 ? c1 : c0), 0) << side;
    }

    // The left player walks in and punches; the right one stands.
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneBattle; }, 20000));
    for (int frame = 0; GetSceneState().sceneId == kSceneBattle && frame < 40000; ++frame) Step({FightingPad(frame), 0});
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);

    const CPlayerResult& winner = GetSidePlayerResult(0);
    const CPlayerResult& loser = GetSidePlayerResult(1);
    ASSERT_EQ(winner.GetWins(c0, c1), 1) << "the left player won the match";
    EXPECT_EQ(winner.GetMatches(c0, c1), 1);
    EXPECT_EQ(loser.GetMatches(c1, c0), 1);
    EXPECT_EQ(loser.GetWins(c1, c0), 0);
    EXPECT_EQ(winner.GetWinStreak(c0), 1);
    EXPECT_EQ(winner.GetBestWinStreak(c0), 1);
    EXPECT_EQ(loser.GetWinStreak(c1), 0);
    EXPECT_EQ(winner.GetPlayPoints(), 60u) << "the versus win";
    EXPECT_EQ(loser.GetPlayPoints(), 40u);

    // Saving re-seals a record and writes its profile files; a guest's record is neither.
    for (int32_t side : {0, 1}) {
        const CPlayerResult& r = GetSidePlayerResult(side);
        EXPECT_EQ(r.guest, 1) << side;
        EXPECT_NE(r.Word(record_block::kCheckWord), r.CalcCheckWord()) << "side " << side << " was saved";
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "winsave" / "userdata")) << "no profile file was written";
}

}  // namespace
