/*
 * Exercises how an ended battle is dispatched, how fighters are placed and how a round restarts,
 * by calling the free functions and reading back their effects. Those functions take no battle
 * argument: they reach the fixture's own world through Battle(), while scene state, player info,
 * stage index and talk hooks live outside it. That outer state outlasts a test, so the tests reset
 * or restore what they depend on. Most checks are table driven, one row per mode, command or
 * placement code.
 */
#include "code/scene/battle/battleend.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/battle/battleintro.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/talk/talkhosthooks.h"

namespace {

// Both fighters have owner slots 0 and 1, so IsFollower is false for them and they are placed by
// their own side, not beside a leader.
class BattleEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSceneState() = SceneState{};
        // A row that expects no scene change is recognised by the scene still being kSceneBattle.
        GetSceneState().sceneId = kSceneBattle;
        GetLocalPcInfo().stageIndex = 0;
        SetCurrentStageIndex(-1);  // no stage loaded: the default stage's width
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = world.Player(slot);
            p.ResetState(kObjClassFighter);
            p.inUse = 1;
            p.ownerSlot = uint8_t(slot);
            // StartDistance reads this definition; without one it falls back to a fixed 320, and a
            // test could not vary the distance.
            p.definition = std::make_unique<CHARA_DEFINITION>();
        }
    }
    void TearDown() override { GetSceneState() = SceneState{}; }

    int32_t NextScene() const { return GetSceneState().sceneId; }

    CBattleWorld world;
    // Declared after world, because it refers to it and members are destroyed in reverse order.
    CBattleScope scope{world};
};

TEST_F(BattleEnd, DispatchByModeCommandAndDemo)
{
    // Modes above 2 return 1 before a scene is requested, so the rows for modes 3 and 5 stay in
    // the battle despite that result. Commands 1 and 99 have no case of their own and take the
    // default, the win demo.
    struct Case { int32_t mode, command, demo, scene, result; } cases[] = {
        {0, 2, 0, kSceneWinDemo, 1},
        {1, 1, 0, kSceneWinDemo, 1},
        {2, 99, 0, kSceneWinDemo, 1},
        {0, 3, 0, kSceneVersusLoad, 1},
        {0, 13, 0, 11, 1},
        {0, 100, 1, kSceneTitle, 1},
        {0, 2, 1, kSceneBoot, 1},
        {3, 2, 0, kSceneBattle, 1},
        {5, 13, 0, kSceneBattle, 1},
        {0, 200, 0, kSceneBattle, 0},
        {4, 255, 0, kSceneBattle, 0},
        {0, 0, 0, kSceneBattle, 0},
    };
    for (const Case& c : cases) {
        // Run again by hand for each row: otherwise the scene and entry parameter left by one row
        // would carry into the next, and the last row expects 0 there.
        SetUp();
        world.status.battleMode = c.mode;
        world.status.demo = c.demo;
        world.g.BattleEndCommand = c.command;
        // Gives the stop list an entry, so that an empty list afterwards proves the dispatch reset
        // it.
        world.stopList.AddFullStop(30);
        EXPECT_EQ(BattleEndDispatch(c.command), c.result) << c.mode << " " << c.command << " " << c.demo;
        // A time stop of the last frame does not carry into what follows; no command, no change.
        EXPECT_EQ(world.stopList.entries.empty(), c.command != 0) << c.command;
        EXPECT_EQ(NextScene(), c.scene) << c.mode << " " << c.command << " " << c.demo;
        if (c.command == 100 && c.demo) EXPECT_EQ(world.status.demo, 0);
        if (c.command == 0) EXPECT_EQ(GetSceneEntryParam(), 0);
    }
}

TEST_F(BattleEnd, NextRoundAdvancesTheRoundIndexOnlyInCountingModes)
{
    // Index 9 wraps to 0. Mode 0 counts with kind 0 but not with kind 1, and mode 6 counts because
    // only 3 to 5 are excluded.
    struct Case { int32_t mode, kind, before, after; } cases[] = {
        {1, 0, 9, 0}, {0, 0, 3, 4}, {0, 1, 3, 3}, {3, 0, 2, 2}, {4, 0, 2, 2}, {5, 0, 2, 2}, {6, 0, 2, 3},
    };
    for (const Case& c : cases) {
        world.status.battleMode = c.mode;
        world.status.playKind = c.kind;
        world.roundWins.roundIndex = c.before;
        world.g.BattleEndCommand = 255;
        world.g.BattleStartRequest = 0;
        // Cleared beforehand, so a 1 after the dispatch could only come from the dispatch itself.
        SetSceneEntryParam(0);
        EXPECT_EQ(BattleEndDispatch(255), 0);
        EXPECT_EQ(world.roundWins.roundIndex, c.after) << c.mode << " " << c.kind;
        EXPECT_EQ(world.g.BattleEndCommand, 0);
        // The next round is the battle's own request (it goes back with a rollback), not the
        // scene's entry, which a re-run frame would ask for a second time.
        EXPECT_EQ(world.g.BattleStartRequest, 1);
        EXPECT_EQ(GetSceneEntryParam(), 0);
    }
    std::array<uint8_t, 4> image{};
    // Four different bytes, so a wrong byte order would show in the image.
    world.g.BattleEndCommand = 0x01020304;
    EXPECT_EQ(SaveBattleEndCommand(image), 4u);
    EXPECT_EQ(image, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(*ClearBattleEndCommand(), 0);
    EXPECT_EQ(LoadBattleEndCommand(image), 4u);
    EXPECT_EQ(world.g.BattleEndCommand, 0x01020304);
    // Three bytes are too few: the load returns 0 before it touches the command word.
    EXPECT_EQ(LoadBattleEndCommand(std::span<const uint8_t>(image.data(), 3)), 0u);
}

TEST_F(BattleEnd, PlacementCodes)
{
    // Default stage width 2560: half 1280.
    struct Case { int32_t code, local; int32_t x0, x1; uint8_t f0, f1; } cases[] = {
        {0, 0, -320 * 128, 320 * 128, 0, 1},
        {2, 0, 320 * 128, -320 * 128, 1, 0},
        {30, 0, -1280 * 128, 1280 * 128, 0, 1},
        {130, 0, 1280 * 128, -1280 * 128, 1, 0},
        {10, 0, 1280 * 128 - 10, 1280 * 128, 0, 1},
        {11, 0, -1280 * 128 + 10, -1280 * 128, 1, 0},
        {20, 0, 1280 * 128, 1280 * 128 - 10, 1, 0},
        {21, 0, -1280 * 128, -1280 * 128 + 10, 0, 1},
        {110, 0, 1280 * 128 - 10, 1280 * 128, 0, 1},
        {110, 1, -1280 * 128, -1280 * 128 + 10, 0, 1},
        {121, 1, 1280 * 128 - 10, 1280 * 128, 0, 1},
        {250, 0, -320 * 128, 320 * 128, 0, 1},
    };
    for (const Case& c : cases) {
        // Codes 110 to 121 depend on the local side. For 121 with local side 1 the index is 11 /
        // 10 * 2 + 1 = 3, which maps to code 20: both stand at +1280 * 128 and the non-local
        // fighter is shifted by -10, a raw offset not scaled by 128.
        world.status.localSide = c.local;
        // No row expects 5, so a fighter that was not moved fails the check.
        world.Player(0).posX = world.Player(1).posX = 5;
        PlaceFightersByEntranceCode(c.code);
        EXPECT_EQ(world.Player(0).posX, c.x0) << c.code << " local " << c.local;
        EXPECT_EQ(world.Player(1).posX, c.x1) << c.code << " local " << c.local;
        EXPECT_EQ(world.Player(0).facing, c.f0) << c.code << " local " << c.local;
        EXPECT_EQ(world.Player(1).facing, c.f1) << c.code << " local " << c.local;
    }
    // A changed facing marks the turn; 200 moves nobody.
    world.Player(0).posX = 77;
    PlaceFightersByEntranceCode(200);
    EXPECT_EQ(world.Player(0).posX, 77);
    world.Player(0).definition->startPosition = 100;
    PlaceFightersAtSides();
    EXPECT_EQ(world.Player(0).posX, -100 * 128);
}

// The hook lambda captures nothing, so it records into a variable at namespace scope.
std::vector<int32_t> g_releasedNpcSlots;

TEST_F(BattleEnd, RestartRunsThePreRunAndPutsTheRoundIndexBack)
{
    // The talk characters of the interrupted round are let go: every talk slot is asked empty.
    const TalkHostHooks kept = GetTalkHostHooks();
    TalkHostHooks hooks = kept;
    hooks.npcSlots.request = [](int32_t slot, int32_t chara, int32_t) {
        if (chara < 0) g_releasedNpcSlots.push_back(slot);
    };
    SetTalkHostHooks(hooks);
    g_releasedNpcSlots.clear();
    // Differs from the round passed to the restart: the index is 1 during the pre-run and must be
    // 3 again afterwards.
    world.roundWins.roundIndex = 3;
    world.Player(0).roundEndFlags = 1;
    RestartBattleForRound(1);
    // Put back before the checks, so later tests do not call the recording hook.
    SetTalkHostHooks(kept);
    EXPECT_EQ(g_releasedNpcSlots, (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(world.roundWins.roundIndex, 3);
    EXPECT_EQ(IntroPreRunWord(), 0);
    EXPECT_EQ(world.Player(0).posX, -320 * 128);
    EXPECT_EQ(world.Player(1).facing, 1);
}

}  // namespace

// A decided match hands each side's points of the battle to the stage score of its play (where
// the score-attack results read them); the next round keeps them in the battle.
TEST_F(BattleEnd, TheMatchsPointsGoToTheStageScoreOfThePlay)
{
    // SetUp leaves the stage scores alone, so they are zeroed here and again at the end.
    for (int32_t side = 0; side < 2; ++side) GetPcInfo(side).stageScore = 0;
    world.status.battleMode = 0;
    world.bonusPoints = {1500, 40};
    // Command 255 returns before the points are handed over.
    EXPECT_EQ(BattleEndDispatch(255), 0);
    EXPECT_EQ(GetPcInfo(0).stageScore, 0u);
    EXPECT_EQ(world.bonusPoints[0], 1500);
    world.g.BattleEndCommand = 2;
    BattleEndDispatch(2);
    EXPECT_EQ(GetPcInfo(0).stageScore, 1500u);
    EXPECT_EQ(GetPcInfo(1).stageScore, 40u);
    EXPECT_EQ(world.bonusPoints, (std::array<int64_t, 2>{0, 0}));
    // The stage score stays within 999,999,999.
    GetPcInfo(0).AddBonusPoints(2000000000);
    EXPECT_EQ(GetPcInfo(0).stageScore, 999999999u);
    // 999,999,999 - 2,000,000,000 is negative, and the score stops at 0 instead of wrapping round.
    GetPcInfo(0).AddBonusPoints(-2000000000);
    EXPECT_EQ(GetPcInfo(0).stageScore, 0u);
    for (int32_t side = 0; side < 2; ++side) GetPcInfo(side).stageScore = 0;
}
