/*
 * Runs effect commands on a synthetic battle and checks the sounds, spawned objects and held
 * character they leave behind. Commands are built by hand and mostly go through ExecEffectCommand,
 * so the choice by type is tested along with the handlers. EffectCommandTest connects a recorder
 * in place of real sound output, and HoldTest adds a hold between the two fighters. The sound
 * latch lives outside the battle object, so a test that sets it must clear it again.
 */
#include "code/btlfunc/effects/btleffectcmd.h"

#include <gtest/gtest.h>

#include "code/btlfunc/hits/btlcombosummary.h"

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btleffect.h"

namespace {

using namespace battletest;

struct SoundRecorder : RecordingServices {
    std::vector<std::string> played;
    void PlayListSound(std::string_view list, int32_t element) override
    {
        played.push_back(std::string(list) + ":" + std::to_string(element));
    }
};

struct EffectCommandTest : ::testing::Test {
    SyntheticBattle b;
    SoundRecorder sounds;
    EffectCommandTest() { b.world.ConnectServices(sounds); }

    // The values fill the operands from 0 upwards and the rest stay 0, so a short list means no
    // chance, no spread, no opponent check and no latch for numbers 0 and 1.
    CJudraEffect Sound(int32_t no, std::initializer_list<int32_t> ops)
    {
        CJudraEffect c{9, no, {}};
        int i = 0;
        for (int32_t v : ops) c.params[i++] = v;
        return c;
    }
};

TEST_F(EffectCommandTest, SoundLatchChanceAndCandidates)
{
    PLAYER_DATA& p = b.P(0);
    // Two commands of one list whose operand 6 is 2: only the first plays.
    ClearCommandSoundLatch();
    // Operand 5 = 255 asks for no opponent, so the latch is set after the chance step, which makes
    // no draw here.
    ExecEffectCommand(p, Sound(0, {3, 0, 0, 0, 0, 255, 2}));
    ExecEffectCommand(p, Sound(0, {4, 0, 0, 0, 0, 255, 2}));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"normal_se:3"});
    ClearCommandSoundLatch();

    // Chance 511 always passes; chance 0 makes no draw.
    sounds.played.clear();
    for (int i = 0; i < 20; ++i) ExecEffectCommand(p, Sound(1, {7, 511}));
    EXPECT_EQ(sounds.played.size(), 20u);
    EXPECT_EQ(sounds.played[0], "0:7") << "the player's list is named by its index";
    const int32_t draws = b.world.random.DrawCount();
    ExecEffectCommand(p, Sound(0, {7, 0}));
    EXPECT_EQ(b.world.random.DrawCount(), draws);

    // Candidates 5, -1, 7, -1, -1 play 5 or 7; a candidate of 255 plays nothing.
    sounds.played.clear();
    // The -1 entries are dropped before the draw, so the choice is made between two values, not
    // five.
    for (int i = 0; i < 40; ++i) ExecEffectCommand(p, Sound(2, {5, -1, 7, -1, -1}));
    for (const std::string& s : sounds.played) EXPECT_TRUE(s == "normal_se:5" || s == "normal_se:7") << s;
    EXPECT_NE(std::count(sounds.played.begin(), sounds.played.end(), "normal_se:5"), 0);
    EXPECT_NE(std::count(sounds.played.begin(), sounds.played.end(), "normal_se:7"), 0);
    sounds.played.clear();
    // Both commands are silent for different reasons: the first draws 255, the second has no
    // candidate left and returns before drawing.
    ExecEffectCommand(p, Sound(3, {255, -1, -1, -1, -1}));
    ExecEffectCommand(p, Sound(3, {-1, -1, -1, -1, -1}));
    EXPECT_TRUE(sounds.played.empty());

    // An opponent of character 9 is required and missing: nothing plays.
    ExecEffectCommand(p, Sound(0, {1, 0, 0, 0, 0, 9, 1}));
    EXPECT_TRUE(sounds.played.empty());
    // Operand 6 = 1 asks for the opponent without setting the latch, so nothing has to be cleared
    // between the two attempts.
    b.P(1).charaNumber = 9;
    ExecEffectCommand(p, Sound(0, {1, 0, 0, 0, 0, 9, 1}));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"normal_se:1"});
}

TEST_F(EffectCommandTest, FastForwardDrawsAlikeAndPlaysNothing)
{
    PLAYER_DATA& p = b.P(0);
    // The first command draws for its chance and, if that passes, for its spread; the other two
    // draw once each. That makes three or four draws in all.
    const std::vector<CJudraEffect> commands = {Sound(0, {1, 300, 4}), Sound(2, {5, -1, 7, -1, -1}), Sound(1, {2, 100})};
    CRandomGenerator start = b.world.random;
    for (const CJudraEffect& c : commands) ExecEffectCommand(p, c);
    const int32_t normalDraws = b.world.random.DrawCount();
    const int32_t normalNext = b.world.random.Next();

    // The generator goes back to its copied start, draw count included, so both runs meet the same
    // numbers. Comparing the next value as well checks the stream itself and not just the count.
    b.world.random = start;
    b.world.g.BattleFastForward = 1;
    sounds.played.clear();
    for (const CJudraEffect& c : commands) ExecEffectCommand(p, c);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(b.world.random.DrawCount(), normalDraws) << "the random stream matches normal play";
    EXPECT_EQ(b.world.random.Next(), normalNext);
    b.world.g.BattleFastForward = 0;
}

TEST_F(EffectCommandTest, ScatterSpawnsItsPatternsAndRadius)
{
    PLAYER_DATA& p = b.P(0);
    p.facing = 0;
    CJudraEffect scatter{11, 0, {}};
    // With operand 5 left at 0, operand 4 sets both the number of effects and their patterns: 0, 1
    // and 2.
    scatter.params[4] = 3;
    const int32_t before = b.world.effectList.count;
    ExecEffectCommand(p, scatter);
    ASSERT_EQ(b.world.effectList.count, before + 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.world.effectList.At(before + i)->player.pattern, i);

    CJudraEffect radial{11, 4, {}};
    radial.params[0] = 10;
    radial.params[1] = -20;
    // The value 30000 selects the circular spread. Operand 2 is 0 and is raised to 1, so the drawn
    // radius is always 0 and all four effects land exactly on 10, -20 whatever their angle.
    radial.params[3] = 30000;
    radial.params[5] = 4;
    const int32_t more = b.world.effectList.count;
    ExecEffectCommand(p, radial);
    ASSERT_EQ(b.world.effectList.count, more + 4);
    for (int i = 0; i < 4; ++i) {
        PL_EFFECT* e = b.world.effectList.At(more + i);
        EXPECT_EQ(e->posX, p.posX + 10 * 128);
        EXPECT_EQ(e->posY, -20 * 128);
    }
}

struct HoldTest : EffectCommandTest {
    PLAYER_DATA& holder = b.P(0);
    PLAYER_DATA& held = b.P(1);
    HoldTest()
    {
        // The hold is written by hand from both sides: the holder's link and the held mark. The
        // held character's world x is 1000 + 50 = 1050, and its y of 1000 lies below the ground,
        // which is at 0.
        holder.linked = held.id;
        held.held = 1;
        held.baseX = 1000;
        held.posX = 50;
        held.posY = 1000;
    }
};

TEST_F(HoldTest, PlacementWithoutMoveOnlyTurnsAndChangesPattern)
{
    held.facing = 0;
    holder.facing = 0;
    CJudraEffect place{14, 1, {}};
    place.params[3] = 0x10;
    // The command still counts as handled although it finds no one to place.
    EXPECT_EQ(ExecEffectCommand(held, place), 1);  // a held object holds none: nothing
    EXPECT_EQ(PlaceCapturedChara(holder, place), 1);
    EXPECT_EQ(held.facing, 1);
    EXPECT_EQ(held.player.pattern, 1);
    EXPECT_EQ(held.posX, 50) << "no placement";
    EXPECT_EQ(held.baseX, 1000);

    // Without the 0x10 bit the placement runs: the offset becomes 20 * 128 = 2560 and -30 * 128 =
    // -3840, and the base takes the holder's position.
    place.params[3] = 0;
    place.params[0] = 20;
    place.params[1] = -30;
    holder.posX = 7000;
    PlaceCapturedChara(holder, place);
    EXPECT_EQ(held.posX, 20 * 128);
    EXPECT_EQ(held.posY, -30 * 128);
    EXPECT_EQ(held.baseX, 7000) << "the held character follows the holder";
}

TEST_F(HoldTest, ReleaseAbsorbsTheOffsetAndLiftsOutOfTheGround)
{
    HIT_VECTOR_REQUEST request;
    ReleaseCapturedChara(held, holder, request, 1);
    EXPECT_EQ(held.posX, 1050);
    EXPECT_EQ(held.baseX, 0);
    EXPECT_EQ(held.posY, 0) << "a release below the ground puts it on the ground";
    EXPECT_EQ(held.held, 0);
    EXPECT_EQ(holder.linked, 0u);
    const CHARA_LIST& list = b.world.charaList;
    EXPECT_EQ(list.entries[size_t(list.count - 1)].object, held.id) << "the released character is listed last";
}

TEST_F(HoldTest, HeldCharacterDamageWithZeroStillSetsHitStops)
{
    CJudraEffect damage{5, 1, {}};
    // Operand 2 sets the hit stop of both characters; operand 0 is still 0, so the first run
    // leaves the health alone.
    damage.params[2] = 12;
    const int32_t health = held.health;
    ExecEffectCommand(holder, damage);
    EXPECT_EQ(held.health, health);
    EXPECT_EQ(holder.hitStop, 12);
    EXPECT_EQ(held.hitStop, 12);
    damage.params[0] = 300;
    ExecEffectCommand(holder, damage);
    EXPECT_EQ(held.health, health - 300);

    CJudraEffect turn{5, 2, {}};
    const uint8_t facing = held.facing;
    ExecEffectCommand(holder, turn);
    EXPECT_NE(held.facing, facing);
    EXPECT_EQ(ExecEffectCommand(holder, CJudraEffect{77, 0, {}}), 0) << "an unknown type is not handled";
}

// With operand 4 the held character's damage goes through the damage pass: the attacker side's
// combo starts running and the rules' damage level scales the damage (level 0: 70 %).
TEST_F(HoldTest, HeldCharacterDamageWithOperandFourIsScaled)
{
    b.world.status.rules.damageLevel = 0;
    CJudraEffect damage{5, 1, {}};
    damage.params[0] = 1000;
    damage.params[4] = 1;
    const int32_t health = held.health;
    ExecEffectCommand(holder, damage);
    EXPECT_EQ(held.health, health - 700);
    EXPECT_NE(SideComboSummary(holder).active, 0);
    damage.params[4] = 0;
    // The second hit takes the full 1000 after the scaled 700, which gives the total of 1700.
    ExecEffectCommand(holder, damage);
    EXPECT_EQ(held.health, health - 1700) << "without operand 4 the damage is taken as it stands";
    b.world.status.rules.damageLevel = 2;
}

// 5/3 adds to (or with a negative operand removes from) the gauge of the held object's root with
// the gauge's own percent rate, through the gauge itself: a draining gauge refuses gains.
TEST_F(HoldTest, HeldGaugeCommandUsesTheRootsGauge)
{
    SP_GAUGE& g = held.gauge;
    g.max = 30000;
    g.value = 1000;
    g.gainRate = 50;
    // The value carries over from case to case. Gains are halved by the rate: 1000 + 200 = 1200.
    // Losses are not: 1200 - 500 = 700. State 1 refuses the gain but lets the loss of 100 through.
    // INT32_MIN empties the gauge, and 90000 gives 45000, cut to the maximum of 30000.
    const struct {
        int32_t operand;
        int32_t state;
        int32_t expected;
    } cases[] = {{400, 0, 1200}, {-500, 0, 700}, {400, 1, 700}, {-100, 1, 600}, {INT32_MIN, 0, 0}, {90000, 0, 30000}};
    for (const auto& c : cases) {
        g.state = c.state;
        CJudraEffect gauge{5, 3, {}};
        gauge.params[0] = c.operand;
        ExecEffectCommand(holder, gauge);
        EXPECT_EQ(g.value, c.expected) << c.operand << " in state " << c.state;
    }
}

// Once the round is decided the held character's damage (5/1) and gauge (5/3) commands change
// nothing; the hit stops of 5/1 still apply.
TEST_F(HoldTest, DecidedRoundLocksHeldDamageAndGauge)
{
    held.gauge.max = 30000;
    held.gauge.value = 1000;
    held.health = 5000;
    // The lock is set directly, so no round has to be played to its end.
    b.world.roundFlow.damageLock = ROUND_FLOW_STATE::kDamageLockDecided;
    CJudraEffect damage{5, 1, {}};
    damage.params[0] = 300;
    damage.params[2] = 12;
    ExecEffectCommand(holder, damage);
    EXPECT_EQ(held.health, 5000);
    EXPECT_EQ(held.hitStop, 12);
    CJudraEffect gauge{5, 3, {}};
    gauge.params[0] = 400;
    ExecEffectCommand(holder, gauge);
    EXPECT_EQ(held.gauge.value, 1000);
}

} // namespace
