// When the battle name plates are shown and whether they show the name.
#include "code/scene/charaselect/sideplates.h"

#include <gtest/gtest.h>

#include "code/btlfunc/info/btlstatus.h"
#include "code/playerresult/playerresult.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

// The code under test reads global battle, scene and player records, so they are reset both before
// and after a test; otherwise one test's flags would leak into the next.
class SidePlates : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        GetBtlStatus().Reset();
        GetSceneState() = SceneState{};
        for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side).InitSideHeader(side);
    }
};

TEST_F(SidePlates, VersusShowsBothSidesSinglePlayOnlyTheActivePlayer)
{
    struct Case {
        int32_t battleMode, localSide, side;
        bool shown, versus;
    };
    // Row {0, 1, 0, false, false} reads: battle mode 0, local side 1, asking for side 0, which is
    // not shown.
    const Case cases[] = {
        {1, 0, 0, true, true},  {1, 0, 1, true, true},   {2, 1, 0, true, true},
        {0, 1, 0, false, false}, {0, 1, 1, true, false}, {3, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        BTL_STATUS& status = GetBtlStatus();
        status.battleMode = c.battleMode;
        status.localSide = c.localSide;
        // Starts as the opposite of the expected value, so a query that forgot to write it would
        // fail.
        bool hide = false, versus = !c.versus;
        EXPECT_EQ(GetSidePlateMode(c.side, hide, versus), c.shown) << c.battleMode << " side " << c.side;
        if (c.shown) {
            EXPECT_EQ(versus, c.versus) << c.battleMode;
        }
    }
}

// A guest's plate hides the name; the attract demo hides every name; a demo battle shows none.
TEST_F(SidePlates, GuestsAndTheAttractDemoHideTheNameAndADemoBattleShowsNothing)
{
    GetBtlStatus().battleMode = 1;
    CPlayerResult& record = GetSidePlayerResult(1);
    bool hide = false, versus = false;
    record.guest = 1;
    ASSERT_TRUE(GetSidePlateMode(1, hide, versus));
    EXPECT_TRUE(hide);
    record.guest = 0;
    ASSERT_TRUE(GetSidePlateMode(1, hide, versus));
    EXPECT_FALSE(hide);
    // The guest flag is back at 0 here, so the hidden name below comes from the attract flag
    // alone.
    GetSceneState().attractFlag = 1;
    ASSERT_TRUE(GetSidePlateMode(1, hide, versus));
    EXPECT_TRUE(hide);
    // Battle mode 1 and the attract flag are still set: demo has to win over both.
    GetBtlStatus().demo = 1;
    EXPECT_FALSE(GetSidePlateMode(1, hide, versus));
    EXPECT_FALSE(DrawBattleNamePlate(BattleNamePlate{1}));
    EXPECT_FALSE(DrawBattleNamePlate(BattleNamePlate{2})) << "only sides 0 and 1";
}

}  // namespace
