/*
 * Checks the battle's start rules, its release of characters and the online hooks against fixed
 * tables and small battles built in memory. The pure rules take plain numbers and are run row by
 * row. The others act on a battle that the test prepares: it writes the state a former stage or
 * round would leave, calls the rule and reads the same fighters and records back. Some of that
 * state, such as the training settings, is reached through global accessors, so tests that change
 * it keep a copy and write it back at their end.
 */
#include "code/btlfunc/training/btltimer.h"
#include "code/sceneproc/battle/battlesetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/savedata/trainingsetting.h"
#include "code/sceneproc/battle/onlinehooks.h"
#include "code/sceneproc/battle/matchslots.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/btlfunc/objects/btlstatusstack.h"

namespace {

using namespace battletest;

// In the first row the sum is 3, so each 1 scales to 100 / 3 = 33; that makes 99, and the last
// non-zero entry takes the missing 1 to become 34. The fourth entry stays 0, because the
// difference must not land on a choice that had no share.
TEST(BattleSetup, NormalizePercentages)
{
    // In the row {1, 0, 1000, 0} the sum is 1001, so the first entry would scale to 0 and is
    // raised to 1, while the third scales to 99. Together they already make 100.
    struct Case { std::array<int32_t, 4> in, out; } cases[] = {
        {{1, 1, 1, 0}, {33, 33, 34, 0}},
        {{0, 0, 0, 0}, {100, 0, 0, 0}},
        {{50, 25, 25, 0}, {50, 25, 25, 0}},
        {{0, 200, 0, 0}, {0, 100, 0, 0}},
        {{1, 0, 1000, 0}, {1, 0, 99, 0}},  // the small entry keeps at least 1
        {{3, 0, 0, 3}, {50, 0, 0, 50}},
    };
    // Each row is taken by copy because the function rewrites its argument in place.
    for (Case c : cases) {
        NormalizePercentages(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(BattleSetup, TrainingDummyCodesOnlyInTraining)
{
    // The two arrays are read in parallel: kind 3 belongs to code 21, and kind 10 to 200, the code
    // that starts the round without special gauge. Adding a kind means adding its code at the same
    // position.
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const int32_t codes[] = {1, 11, 10, 21, 20, 2, 30, 130, 1, 1, 200, 1};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(TrainingDummyCodeFor(3, 0, kinds[i]), codes[i]) << kinds[i];
        EXPECT_EQ(TrainingDummyCodeFor(0, 1, kinds[i]), codes[i]) << kinds[i];
    }
    // The pairs show that neither number is enough alone: mode 1 with play kind 1 is not training,
    // and neither is mode 0 with play kind 0 or 4. Dummy kind 1 is used because it would give 11
    // in training, so a 0 can't be mistaken for its code.
    for (auto [mode, kind] : {std::pair{0, 0}, {1, 1}, {4, 1}, {5, 0}, {0, 4}}) {
        EXPECT_EQ(TrainingDummyCodeFor(mode, kind, 1), 0) << mode << kind;
    }
}

TEST(BattleSetup, RoundTimeAndSurvivalHitPoints)
{
    // The columns are battle mode, play kind, time setting, the expected index and the timer's
    // expected start value. Setting 9 is held to 4, and setting -3 becomes -1.
    struct Time { int32_t mode, kind, setting, index, timer; } times[] = {
        {1, 0, 0, 0, 2699}, {1, 0, 1, 1, 4799}, {1, 0, 2, 2, 5939}, {1, 0, 3, 3, 7199},
        {1, 0, 4, 4, -1},   {1, 0, 9, 4, -1},   {1, 0, -3, -1, 777}, {0, 1, 0, 4, -1},
        {3, 0, 1, 4, -1},   {4, 0, 1, 4, -1},   {5, 0, 1, 4, -1},    {0, 0, 2, 2, 5939},
    };
    for (const Time& t : times) {
        const int32_t index = RoundTimeIndex(t.mode, t.kind, t.setting);
        EXPECT_EQ(index, t.index) << t.mode << " " << t.setting;
        BTL_TIMER timer;
        // 777 marks a timer that nobody has set. Index -1 must leave it there after SetIndex and
        // Start, whereas index 4 replaces it with -1, the value for no limit.
        timer.remaining = 777;
        timer.SetIndex(index);
        timer.Start();
        EXPECT_EQ(timer.remaining, t.timer) << t.mode << " " << t.setting;
    }
    // The rows sit on both sides of the limits 20 and 40. Half of 1001 is 500 because the division
    // drops the remainder, and a maximum of -5 ends at 0.
    struct Hp { uint32_t stages; int32_t hp, max, out; } hps[] = {
        {0, 300, 1000, 300}, {19, 300, 1000, 300}, {20, 300, 1001, 500}, {39, 300, 1000, 500},
        {40, 300, 1000, 1000}, {100, 0, -5, 0},
    };
    for (const Hp& h : hps) EXPECT_EQ(SurvivalOpponentHp(h.stages, h.hp, h.max), h.out) << h.stages;
    EXPECT_EQ(SurvivalCarriedHp(1500, 1000), 1000);
    EXPECT_EQ(SurvivalCarriedHp(-4, 1000), 0);
    EXPECT_EQ(SurvivalCarriedHp(250, 1000), 250);
}

// Survival through the battle: the first stage stores the local fighter's hit points in the side's
// record, a later stage gives them back (never above the maximum) and scales the opponent by the
// stage count; other play kinds are left alone.
TEST(BattleSetup, SurvivalCarriesHitPointsBetweenStages)
{
    SyntheticBattle b;
    PLAYER_DATA& own = b.P(0);
    PLAYER_DATA& other = b.P(1);
    b.world.status.battleMode = 0;
    b.world.status.playKind = 4;
    b.world.status.localSide = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    // The whole record is copied here so that the last line of the test can undo every change to
    // it.
    const BATTLE_PC_INFO saved = info;

    info.survivalWins = 0;
    own.health = 7000;
    own.gauge.value = 8000;
    other.health = 3000;
    ApplySurvivalHp();
    // The first stage only writes to the record: survivalWord1 receives the special gauge and
    // survivalWord2 the hit points. The second word is the one the loop below overwrites as the
    // carried value.
    EXPECT_EQ(std::pair(info.survivalWord1, info.survivalWord2), std::pair(8000, 7000));
    EXPECT_EQ(other.health, 3000);

    // The fighters' maximum here is 10000. With 20 wins the carried 12000 is cut to 10000 and the
    // opponent gets half, 5000; with 40 wins the carried -3 is raised to 0 and the opponent starts
    // full.
    struct Stage { uint32_t wins; int32_t carried, own, other; } stages[] = {
        {5, 6500, 6500, 3000}, {20, 12000, 10000, 5000}, {40, -3, 0, 10000},
    };
    for (const Stage& s : stages) {
        info.survivalWins = int32_t(s.wins);
        info.survivalWord2 = s.carried;
        // Hit points and gauge are set afresh before each stage, so a result can't be left over
        // from the row before. The gauge of 8000 expected below can then come only from
        // survivalWord1, filled by the first stage.
        own.health = other.health = 3000;
        own.gauge.value = 0;
        ApplySurvivalHp();
        EXPECT_EQ(own.health, s.own) << s.wins;
        EXPECT_EQ(own.gauge.value, 8000) << s.wins << ": the special gauge carries over";
        EXPECT_EQ(other.health, s.other) << s.wins;
    }
    // The record still holds 40 wins and a carried -3, so if the rule ran in this play kind the
    // two fighters would end at 0 and 10000 instead of 1.
    b.world.status.playKind = 0;
    own.health = other.health = 1;
    ApplySurvivalHp();
    EXPECT_EQ(std::pair(own.health, other.health), std::pair(1, 1));
    info = saved;
}

// The dummy code lands in the battle with its valid word; outside training it is 0 and the answer
// tells the lessons apart.
TEST(BattleSetup, TrainingDummyCodeIsStoredInTheBattle)
{
    SyntheticBattle b;
    // This is a reference into the shared training settings, not a copy, so the old value has to
    // be written back at the end.
    int32_t& control = GetTrainingSetting().words[TRAINING_SETTING::kDummyControl];
    const int32_t savedControl = control;
    control = 10;
    b.world.status.battleMode = 3;
    EXPECT_EQ(GetTrainingDummyCode(), kDummyCodeNoSpecialStart);
    EXPECT_EQ(std::pair(b.world.g.DummyCode, b.world.g.DummyCodeValid), std::pair(kDummyCodeNoSpecialStart, 1));
    // The dummy choice is still 10 here, so the stored 0 comes from the battle mode and not from
    // the choice.
    for (auto [mode, answer] : {std::pair{1, 1}, {4, 0}, {5, 0}}) {
        b.world.status.battleMode = mode;
        EXPECT_EQ(GetTrainingDummyCode(), answer) << mode;
        EXPECT_EQ(b.world.g.DummyCode, 0) << mode;
    }
    control = savedControl;
}

TEST(BattleSetup, UnownedSlowMotionRunsAtFortyPercentAndClearsNothing)
{
    CBattleWorld battle;
    // AddUnownedSlowMotion takes no battle as an argument; the scope makes this one current, so it
    // must exist before the call.
    CBattleScope scope(battle);
    SLOW_MOTION_ENTRY owned;
    owned.owner = 3;
    owned.time = 5;
    battle.slowMotion.Add(owned, 0);
    AddUnownedSlowMotion(0);
    EXPECT_EQ(battle.slowMotion.entries.size(), 1u);
    AddUnownedSlowMotion(40);
    ASSERT_EQ(battle.slowMotion.entries.size(), 2u);
    // The new entry is at the back, behind the one owned by slot 3, which has to survive. Owner -1
    // stands for no object, and 4000 of 10000 is the forty percent in the test's name.
    const SLOW_MOTION_ENTRY& e = battle.slowMotion.entries.back();
    EXPECT_EQ(e.owner, -1);
    EXPECT_EQ(e.time, 40);
    EXPECT_EQ(e.power, 4000);
    EXPECT_EQ(e.powerMinus, 0);
}

TEST(OnlineHooks, NetworkHaltFlagTruthTable)
{
    // Some rows form pairs that differ in one input. With the third value at 1, a fourth value of
    // 9 gives no halt but 3 does; in the rows ending in 1, 2 and 1, 1 with the third value at 0,
    // only the first halts.
    struct Case { NETWORK_HALT_INPUTS in; int32_t halt; } cases[] = {
        {{true, 1, 0, 0, false, 0, 0}, 1},
        {{true, 0, 1, 5, true, 1, 2}, 0},  // online play decides alone
        {{false, 1, 1, 0, false, 0, 0}, 0},
        {{false, 0, 1, 9, false, 0, 0}, 0},
        {{false, 0, 1, 3, false, 0, 0}, 1},
        {{false, 0, 1, 0, true, 0, 0}, 1},
        {{false, 0, 1, 0, false, 1, 2}, 0},  // a room match does not look at the lobby
        {{false, 0, 0, 0, false, 1, 2}, 1},
        {{false, 0, 0, 0, false, 1, 1}, 0},
        {{false, 0, 2, 3, false, 0, 0}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ComputeNetworkHaltFlag(cases[i].in), cases[i].halt) << i;
}

TEST(OnlineHooks, PlayCountingSkipsAndCaps)
{
    // The answer does not say whether the play was counted: false comes with 6 in the first row
    // and with an unchanged 5 in the replay row. Callers and new rows have to look at the counter
    // as well.
    struct Case { PLAY_COUNT_CONTEXT c; int32_t side; bool answer; uint32_t after; } cases[] = {
        {{false, 0, 0, 0}, 0, false, 6},
        {{false, 0, 0, 2}, 0, false, 5},   // replay playback
        {{true, -1, 0, 0}, 1, true, 5},    // spectator
        {{true, 0, 1, 0}, 1, true, 5},     // the online side's own count
        {{true, 0, 1, 0}, 0, false, 6},
    };
    for (const Case& c : cases) {
        uint32_t counter = 5;
        EXPECT_EQ(CountPlayStat(c.c, c.side, counter), c.answer);
        EXPECT_EQ(counter, c.after);
    }
    // A counter already at the cap must stay there instead of going one past it.
    uint32_t full = kPlayCountCap;
    CountPlayStat({}, 0, full);
    EXPECT_EQ(full, kPlayCountCap);
}

TEST(OnlineHooks, TheValueTableIsBounded)
{
    SetOnlinePlayerValue(1, 31, 7);
    EXPECT_EQ(GetOnlinePlayerValue(1, 31), 7);
    // Each pair puts one index just outside the table of 2 players by 32 values. The write must be
    // dropped and the read must answer 0, not the 9 just passed in.
    for (auto [p, s] : {std::pair{2, 0}, {-1, 0}, {0, 32}, {0, -1}}) {
        SetOnlinePlayerValue(p, s, 9);
        EXPECT_EQ(GetOnlinePlayerValue(p, s), 0);
    }
}

} // namespace

namespace {

// Releasing the battle's characters frees what each fighter loaded and leaves no fighter in use.
TEST(BattleSetup, ReleasingTheBattleCharactersFreesEveryFighter)
{
    battletest::SyntheticBattle b;
    for (int slot : {0, 1, 5}) {
        PLAYER_DATA& p = b.P(slot);
        p.inUse = 1;
        p.definition = std::make_unique<CHARA_DEFINITION>();
        p.moveList = std::make_unique<CBtlStatusStack>();
    }
    EXPECT_EQ(ReleaseBattleCharacters(), 1);
    // The loop covers every slot, including those never filled above, so the release must cope
    // with empty ones too.
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        const PLAYER_DATA& p = b.P(slot);
        EXPECT_EQ(p.inUse, 0) << slot;
        EXPECT_EQ(p.definition, nullptr) << slot;
        EXPECT_EQ(p.moveList, nullptr) << slot;
    }
    EXPECT_EQ(ReleaseBattleCharacters(), 1) << "a second release finds nothing to free";
}


// A round starts every fighter fresh from its entry state: what the match gave it stays, what the
// last round left goes, and the special gauge keeps its value while taking its drain rates from
// the character's definition.
TEST(BattleSetup, RoundResetKeepsTheEntryStateAndClearsTheLastRound)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& p = b.P(1);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.definition->gaugeDrain = {40, 25};
    // The full hit points are read after the definition is in place, since they are derived from
    // it.
    const int32_t full = GetMaxHp(p);
    p.selectedColour = 5;
    p.controlByte = 1;
    p.drawType = 2;
    p.gauge.max = 30000;
    p.gauge.value = 15000;
    // The flash timer is the one gauge value set here that must not survive: value and maximum are
    // kept, the timer returns to 0.
    p.gauge.flashTimer = 12;
    // What the last round left behind.
    p.health = p.recoverableHealth = 10;
    p.objectFlags = 0x20000000u;
    p.valueTable[3] = 9;
    p.drawPriority = 40;
    p.scaleX = 2.0f;

    RestoreFightersForRound();
    EXPECT_EQ(p.inUse, 1);
    EXPECT_EQ(p.playerLink, p.id);
    EXPECT_EQ(p.player.data, b.data.get());
    EXPECT_EQ(std::tuple(p.ownerSlot, p.dataOwner, p.side, p.facing), std::tuple(1, 1, 1, 1));
    EXPECT_EQ(std::tuple(p.selectedColour, p.controlByte, p.drawType), std::tuple(5, 1, 2));
    EXPECT_EQ(p.drawPriority, 128);
    EXPECT_EQ(p.scaleX, 1.0f);
    EXPECT_EQ(std::pair(p.health, p.recoverableHealth), std::pair(full, full));
    EXPECT_EQ(p.objectFlags, 0u);
    EXPECT_EQ(p.valueTable[3], 0);
    EXPECT_EQ(std::tuple(p.gauge.value, p.gauge.max, p.gauge.flashTimer), std::tuple(15000, 30000, 0));
    EXPECT_EQ(std::pair(p.gauge.rateA, p.gauge.rateB), std::pair(40, 25));
    EXPECT_EQ(b.P(5).inUse, 0) << "a fighter not in use stays out";

    // The match slot's default entry starts the gauge empty.
    CHARA_ENTRY_STATE record;
    record.player = &p;
    // The capture reads through record.player, so the pointer has to be set before the call.
    CaptureCharaEntryState(record);
    EXPECT_EQ(record.gauge, 15000);
    // Only the gauge is emptied by the default entry; side and control byte still come from the
    // captured record.
    RestoreCharaEntryStateDefault(record);
    EXPECT_EQ(p.gauge.value, 0);
    EXPECT_EQ(std::tuple(p.inUse, p.side, p.controlByte), std::tuple(1, 1, 1));
}

// Of a tag side's two members the one not in play waits after the round reset.
TEST(BattleSetup, RoundResetPutsTheMemberNotInPlayOnStandby)
{
    battletest::SyntheticBattle b;
    // Slot 2 is side 0's second member, following the rule of side and side + 2.
    battletest::SetupFighter(b.world, 2, b.data.get(), 0, -30000);
    BATTLE_PC_INFO& info = GetPcInfo(0);
    const int32_t saved = info.memberConfig[4];
    for (int32_t member : {0, 1}) {
        // memberConfig[4] names the side's member in play: with 0, slot 0 fights and slot 2 waits;
        // with 1 it is the other way round. Side 1's fighter must not wait in either case.
        info.memberConfig[4] = member;
        RestoreFightersForRound();
        EXPECT_EQ((b.P(0).playerFlags & kPlayerWaiting) != 0, member == 1) << member;
        EXPECT_EQ((b.P(2).playerFlags & kPlayerWaiting) != 0, member == 0) << member;
        EXPECT_EQ(b.P(1).playerFlags & kPlayerWaiting, 0u) << member;
    }
    info.memberConfig[4] = saved;
}


// The small queries: match slot data sets by index (none outside the slots), and the camera
// taking back the matrices it saved.
TEST(BattleSetup, DataSetLookupAndCameraRestore)
{
    battletest::SyntheticBattle b;
    // The two indexes lie directly outside the valid range, one below the first slot and one past
    // the last.
    for (int32_t index : {-1, kMatchSlots}) EXPECT_EQ(GetCharaDataSet(index), nullptr) << index;
    EXPECT_EQ(GetCharaDataSet(3), &GetMatchSlot(3).set);
    CBtlCamera& camera = GetBattleCamera();
    const D3DXMATRIX projection = camera.matProj;
    camera.PushProjectionShift(0.25f);
    EXPECT_EQ(RestoreBattleCameraState(), 1);
    EXPECT_TRUE(camera.savedMatrices.empty());
    // The comparison is byte for byte, so the saved matrix itself must come back; undoing the
    // shift by arithmetic could leave a rounding difference.
    EXPECT_EQ(std::memcmp(&camera.matProj, &projection, sizeof projection), 0);
    EXPECT_EQ(RestoreBattleCameraState(), 1) << "with nothing saved it changes nothing";
}

}  // namespace
