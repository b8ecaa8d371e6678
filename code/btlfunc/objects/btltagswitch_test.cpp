#include "code/btlfunc/objects/btltagswitch.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlside.h"
#include <utility>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/info/btlpcinfo.h"

namespace {

using namespace battletest;

// A tag side: slot 0 in play, slot 2 waiting. The switch hands the waiting partner the position,
// playback, facing, motion and gauge of the fighter in play, swaps the waiting flags and toggles the
// side's active member; refused pairs change nothing.
TEST(TagSwitch, TheWaitingPartnerTakesOverTheFighterInPlay)
{
    SyntheticBattle b;
    CJudraDataPtr other = MakeStandardData();
    SetupFighter(b.world, 2, other.get(), 0, -50000);
    PLAYER_DATA& active = b.P(0);
    PLAYER_DATA& partner = b.P(2);
    PLAYER_DATA& enemy = b.P(1);
    partner.playerFlags |= kPlayerWaiting;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    const BATTLE_PC_INFO savedInfo = info;
    info.memberConfig[4] = 0;

    EXPECT_EQ(SwitchTagCharacter(active, enemy), 0) << "fighters of different sides";
    EXPECT_EQ(SwitchTagCharacter(partner, active), 0) << "the one going out must be in play";
    EXPECT_EQ(SwitchTagCharacter(active, active), 0);
    EXPECT_EQ(info.memberConfig[4], 0);

    active.posX = 1234;
    active.posY = -640;
    active.facing = 1;
    active.ownMotion.vx = 300;
    active.player.pattern = 1;
    active.player.frame = 2;
    active.gauge.value = 15000;
    active.valueTable[63] = 7;
    active.secondSkillCheck[1][9] = 5;
    ASSERT_EQ(SwitchTagCharacter(active, partner), 1);
    EXPECT_EQ(partner.playerFlags & kPlayerWaiting, 0u);
    EXPECT_NE(active.playerFlags & kPlayerWaiting, 0u);
    EXPECT_EQ(TagChangeOverTimer(partner), kTagChangeOverFrames);
    EXPECT_EQ(TagChangeOverTimer(active), kTagChangeOverFrames);
    EXPECT_EQ(info.memberConfig[4], 1);
    EXPECT_EQ(SideTeamInfo(0).activeMember, 1);
    EXPECT_EQ(std::tuple(partner.posX, partner.posY, partner.facing, partner.ownMotion.vx), std::tuple(1234, -640, 1, 300));
    EXPECT_EQ(std::pair(partner.player.pattern, partner.player.frame), std::pair(1, 2));
    EXPECT_EQ(partner.player.data, other.get()) << "the partner keeps its own data set";
    EXPECT_EQ(partner.gauge.value, 15000);
    EXPECT_EQ(partner.valueTable[63], 7);
    EXPECT_EQ(partner.secondSkillCheck[1][9], 5);

    // And back again.
    EXPECT_EQ(SwitchTagCharacter(partner, active), 1);
    EXPECT_EQ(info.memberConfig[4], 0);
    EXPECT_EQ(active.playerFlags & kPlayerWaiting, 0u);
    SideTeamInfo(0) = {};
    info = savedInfo;
}

// A rollback over frames with a tag switch and a pending pause: the side team records and the pause
// words come back with the battle image, so the frames simulated again give the same images.
TEST(TagSwitch, ARollbackAcrossASwitchAndAPauseGivesEqualImages)
{
    SyntheticBattle b;
    CJudraDataPtr other = MakeStandardData();
    SetupFighter(b.world, 2, other.get(), 0, -50000);
    b.P(2).playerFlags |= kPlayerWaiting;
    SideTeamInfo(0) = SIDE_TEAM_INFO{1, {0, 2}, 0};
    const BATTLE_PC_INFO savedInfo = GetPcInfo(0);
    const std::vector<uint8_t> start = b.world.SaveState();
    auto run = [&] {
        std::vector<std::vector<uint8_t>> images;
        BattleFrameStep({1, 0, 0});
        images.push_back(b.world.SaveState());
        EXPECT_EQ(SwitchTagCharacter(b.P(0), b.P(2)), 1);
        b.world.pause.pausePlayer = 1;
        b.world.pause.pauseKind = 1;
        for (int i = 0; i < 3; ++i) {
            BattleFrameStep({1, 0, 0});
            images.push_back(b.world.SaveState());
        }
        return images;
    };
    const std::vector<std::vector<uint8_t>> first = run();
    ASSERT_TRUE(b.world.LoadState(start));
    EXPECT_EQ(SideTeamInfo(0).activeMember, 0);
    EXPECT_EQ(std::pair(b.world.pause.pausePlayer, b.world.pause.pauseKind), std::pair(0, 0));
    EXPECT_TRUE(run() == first) << "the frames simulated again differ";
    GetPcInfo(0) = savedInfo;
}

}  // namespace
