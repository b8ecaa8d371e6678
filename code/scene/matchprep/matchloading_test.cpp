/*
 * Checks the route entry lookup and the music choices against a two-entry route written into the
 * local player's battle information. Entry 0 names music 11 and entry 1 names none, so one route
 * covers both branches. The tests steer the code under test through the shared battle status and
 * the stage index, which they set before each group of calls.
 */
#include "code/scene/matchprep/matchloading.h"

#include <gtest/gtest.h>

#include "code/scene/matchprep/arcaderoute_testfixture.h"

namespace {

class MatchLoading : public TwoCharacterRouteTest {
protected:
    void SetUp() override
    {
        TwoCharacterRouteTest::SetUp();
        STAGE_TABLE& route = GetLocalPcInfo().route;
        route.Reset();
        route.loaded = 1;
        // With two entries, index 2 is the first one outside the route.
        route.count = 2;
        route.entries[0].Clear();
        route.entries[0].bgm = 11;
        route.entries[1].Clear();
        route.entries[1].bgm = -1;
    }
};

TEST_F(MatchLoading, RouteEntryByModeAndIndex)
{
    // An expected entry of -1 stands for a null result. The last case has stage index 1 but
    // expects entry 0, as play kind 4 ignores the index.
    struct Case { int32_t mode, kind, index; int32_t entry; } cases[] = {
        {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, -1}, {0, 0, -1, -1}, {0, 1, 0, -1}, {1, 0, 0, -1}, {0, 4, 1, 0},
    };
    for (const Case& c : cases) {
        world.status.battleMode = c.mode;
        world.status.playKind = c.kind;
        GetLocalPcInfo().stageIndex = c.index;
        const STAGE_TABLE_ENTRY* e = GetArcadeStageEntry();
        const STAGE_TABLE_ENTRY* want = c.entry < 0 ? nullptr : &GetLocalPcInfo().route.entries[c.entry];
        EXPECT_EQ(e, want) << c.mode << " " << c.kind << " " << c.index;
    }
    GetLocalPcInfo().route.loaded = 0;
    // The loop ended on play kind 4 and index 1; back at values that found entry 0 before, only
    // the cleared loaded mark can cause the null.
    world.status.battleMode = world.status.playKind = 0;
    GetLocalPcInfo().stageIndex = 0;
    EXPECT_EQ(GetArcadeStageEntry(), nullptr);
}

TEST_F(MatchLoading, ArcadeAndBattleMusic)
{
    const STAGE_TABLE_ENTRY* first = &GetLocalPcInfo().route.entries[0];
    const STAGE_TABLE_ENTRY* open = &GetLocalPcInfo().route.entries[1];
    EXPECT_EQ(GetArcadeMatchBgm(2, first, 1, false), 6);   // outside arcade: the opponent's stage music
    EXPECT_EQ(GetArcadeMatchBgm(0, first, 1, false), 11);  // the route entry's
    EXPECT_EQ(GetArcadeMatchBgm(0, open, 1, false), 6);    // the entry names none
    EXPECT_EQ(GetArcadeMatchBgm(0, nullptr, 0, false), 5);  // no entry at all: the opponent's
    EXPECT_EQ(GetArcadeMatchBgm(0, first, 1, true), 0);    // character 14 is no entry here

    world.status.battleMode = 0;
    world.status.playKind = 0;
    GetLocalPcInfo().stageIndex = 0;
    EXPECT_EQ(GetBattleBgm({}), 11);
    // Outside mode 0 there is no route entry, so the choice alone decides; otherwise each case
    // would return 11.
    world.status.battleMode = 1;
    // The values follow the member order of BATTLE_BGM_CHOICE: {false, false, 7, 2, 30, 40} is an
    // unchosen 7 in a room match, giving 40.
    struct Case { BATTLE_BGM_CHOICE c; int32_t bgm; } cases[] = {
        {{}, -1},
        {{true, true, 7}, -1},
        {{false, true, 7}, 7},
        {{false, true, 0, 1, 30}, 0},
        {{false, true, 7, 1, 30}, 30},
        {{false, false, 7, 2, 30, 40}, 40},
        {{false, true, 7, 0, 0, 0, 50, true}, 50},
        {{false, true, 7, 0, 0, 0, 50, false}, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBattleBgm(c.c), c.bgm);
    EXPECT_EQ(ApplyStageSubstitute(3, 0, 1), 3);  // no stage list entry: no substitute
}

}  // namespace
