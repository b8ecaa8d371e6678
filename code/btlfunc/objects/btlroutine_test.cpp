/*
 * Exercises the small battle operations on one object, the searches for enemies and incoming
 * projectiles, and the moves that scripts name, each against fixed expected results. The first two
 * tests need only plain data; the others get a fresh synthetic battle per test, write fighter and
 * effect fields directly, make one call and read the fields back. Searches go through the world's
 * character list, so a test that adds a fighter or takes one out of use calls charaList.Build()
 * before it asks. Side team info is reached through a free function rather than the fixture, so
 * tests that set it also clear it. The script tests attach a host whose tables decide which
 * functions and moves exist.
 */
#include "code/btlfunc/objects/btlroutine.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/input/btlskillcheck.h"

namespace {

TEST(HealthGauge, PerMilleBySegments)
{
    HEALTH_GAUGE g;
    g.parts = {1000, 1000, 1000, 1000, 0};
    g.weights = {25, 25, 25, 25};
    // Each full segment is worth 250 here. 2500 is two full segments and half of a third, 500 +
    // 125 = 625. 1001 would add only a quarter of a point to 250, and the minimum of 1 makes it
    // 251. Health above the total stays at 1000.
    const struct { int32_t health; int expected; } cases[] = {
        {0, 0}, {1, 1},          // never below 1 inside a segment
        {500, 125}, {1000, 250},  // a segment boundary: a multiple of 10
        {1001, 251}, {2500, 625}, {3999, 999}, {4000, 1000}, {99999, 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(GetHealthPerMille(g, c.health), c.expected) << c.health;
    // A zero weight skips its segment: h2 no longer counts below h1.
    g.weights = {50, 0, 25, 25};
    // 750 fits two 25 percent segments filled by the first 2000 health (500), then the remaining
    // 500 as half of the 50 percent segment (250).
    EXPECT_EQ(GetHealthPerMille(g, 2500), 750);
    // All parts and weights are zero here: the answer must be 0, with no division by an empty
    // total.
    EXPECT_EQ(GetHealthPerMille(HEALTH_GAUGE{}, 10), 0);
}

TEST(ThresholdTable, FirstThresholdAtOrAboveTheValue)
{
    // A negative result is passed over in favour of the next pair: 15 first meets threshold 20,
    // whose result is -1, and so gets 3 from threshold 30. A value above the last threshold, such
    // as 99, takes the last result.
    const int32_t pairs[] = {10, 1, 20, -1, 30, 3};
    const struct { int32_t value; int expected; } cases[] = {{5, 1}, {10, 1}, {15, 3}, {25, 3}, {99, 3}};
    for (const auto& c : cases) EXPECT_EQ(LookupThresholdTable(pairs, c.value), c.expected) << c.value;
    const int32_t negativeLast[] = {10, 4, 20, -5};
    // When the last pair is reached and its result is negative there is nothing left to fall back
    // on, so the answer is 0, the same as for an empty table.
    EXPECT_EQ(LookupThresholdTable(negativeLast, 50), 0);
    EXPECT_EQ(LookupThresholdTable({}, 5), 0);
}

class RoutineTest : public ::testing::Test {
protected:
    battletest::SyntheticBattle b;
};

// The serial is a 16-bit field read as unsigned. The attack takes 65535 itself, and the next
// number becomes 1 instead of 0. Starting an attack with 0 hits clears hitsLeft but takes no new
// serial, so the object keeps 65535.
TEST_F(RoutineTest, AttackSerialSkipsZeroWhenItWraps)
{
    CHARA_DATA& o = b.P(0);
    b.world.nextAttackSerial = int16_t(-1);  // 65535
    chara::StartAttack(o, 2);
    EXPECT_EQ(uint16_t(o.attackSerial), 65535);
    EXPECT_EQ(b.world.nextAttackSerial, 1);
    EXPECT_EQ(o.hitsLeft, 2);
    chara::StartAttack(o, 0);
    EXPECT_EQ(o.hitsLeft, 0);
    EXPECT_EQ(uint16_t(o.attackSerial), 65535);
    // The count is already 0 and must stay there, not go to -1.
    chara::DecrementHitsLeft(o);
    EXPECT_EQ(o.hitsLeft, 0);
}

TEST_F(RoutineTest, HitStopOnlyIncreaseNeverLowers)
{
    CHARA_DATA& o = b.P(0);
    o.hitStop = 8;
    chara::SetHitStop(o, 5, true);
    EXPECT_EQ(o.hitStop, 8);
    chara::SetHitStop(o, 12, true);
    EXPECT_EQ(o.hitStop, 12);
    o.overrides.hitThrough = 1;
    o.hitStopDelay = 1;
    // With onlyIncrease off the value is set outright, but a negative length is stored as 0. The
    // same call also resets the hit-through override and the hit stop delay, which were set just
    // above to show it.
    chara::SetHitStop(o, -3, false);
    EXPECT_EQ(o.hitStop, 0);
    EXPECT_EQ(o.overrides.hitThrough, 0);
    EXPECT_EQ(o.hitStopDelay, 0);
}

TEST_F(RoutineTest, AnEffectWithToParentStopStopsItsParent)
{
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->objectFlags |= kObjFlagToParentStop;
    chara::SetHitStop(*e, 9, false);
    // The flag redirects the stop: the parent gets all 9 frames and the effect itself keeps
    // running with none.
    EXPECT_EQ(b.P(0).hitStop, 9);
    EXPECT_EQ(e->hitStop, 0);
}

TEST_F(RoutineTest, FacingTurnsAndPresence)
{
    CHARA_DATA& o = b.P(0);
    // A negative argument means turn round from the present facing, whereas 1 below names a
    // facing. The object already has that facing, so the second call reports no change.
    EXPECT_TRUE(chara::SetFacing(o, -1, false));
    EXPECT_EQ(o.facing, 1);
    EXPECT_EQ(o.framesSinceTurn, 200);
    EXPECT_FALSE(chara::SetFacing(o, 1, true));
    EXPECT_FALSE(chara::IsAbsent(o));
    o.offStage = 1;
    EXPECT_TRUE(chara::IsAbsent(o));
    // An active alive override is looked at before offStage, so the fighter counts as present
    // although offStage is still 1.
    o.overrides.alive = {1, 0, 0, 3};
    EXPECT_FALSE(chara::IsAbsent(o));
    o.overrides.superArmour = {1, 0, 0, 3};
    EXPECT_TRUE(chara::IsSuperArmourActive(o));
    // The suppress field wins over an active super-armour override.
    b.P(0).armourSuppress = 1;
    EXPECT_FALSE(chara::IsSuperArmourActive(o));
}

TEST_F(RoutineTest, HitResultFlagsAndEffectPropagation)
{
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    chara::RecordHitResult(*e, &b.P(1), 1, 0x2);
    // Air position (0x20); the target stands move-able (0x1000).
    EXPECT_EQ(e->contactFlags, 0x2u | 0x2000u | 0x20u | 0x1000u);
    EXPECT_EQ(e->lastHit, b.P(1).id);
    // What an effect hits is also credited to the fighter it belongs to, with the same flags and
    // the same target id.
    EXPECT_EQ(b.P(0).lastContactFlags, e->contactFlags);
    EXPECT_EQ(b.P(0).lastHit, b.P(1).id);
    // In knock-back nothing is recorded.
    b.P(1).knockState.words[kBoundWordVectorState] = 2;
    chara::RecordHitResult(b.P(1), &b.P(0), 0, 0x2);
    EXPECT_EQ(b.P(1).contactFlags, 0u);
}

TEST_F(RoutineTest, CommandInputLock)
{
    CHARA_DATA& o = b.P(0);
    EXPECT_FALSE(chara::SetCommandInputLock(o, true, false));  // not locked before: not enable
    EXPECT_EQ(o.inputLock, 0);
    // The call answers true when it puts the lock on and again when it takes the lock off. Only
    // the first call, which finds it off and leaves it off, answers false.
    EXPECT_TRUE(chara::SetCommandInputLock(o, false, false));
    EXPECT_EQ(o.inputLock, 1);
    EXPECT_TRUE(chara::SetCommandInputLock(o, true, false));
}

TEST_F(RoutineTest, ChildIteratorSkipsEmptySlotsAndFilters)
{
    CHARA_DATA& parent = b.P(0);
    PL_EFFECT* a = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    PL_EFFECT* c = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    a->objectNumber = 3;
    c->objectNumber = 5;
    // The children sit in slots 1 and 3 with gaps before each, while childCount is 2. If empty
    // slots counted as visited, slots 0 and 1 would use up the count and c would never be reached.
    parent.children = {0, a->id, 0, c->id};
    parent.childCount = 2;
    ChildIterator all(parent);
    EXPECT_EQ(all.Next(), a);
    EXPECT_EQ(all.Next(), c);
    EXPECT_EQ(all.Next(), nullptr);
    ChildIterator five(parent);
    // The filter passes over a, whose number is 3, and still finds c. The next call ends the walk
    // because both children have been visited.
    EXPECT_EQ(five.Next(5), c);
    EXPECT_EQ(five.Next(5), nullptr);
    // Detaching works in both directions: the parent's count drops to 0 and each child's parent id
    // is cleared, so a no longer refers to it.
    chara::DetachAllChildren(parent);
    EXPECT_EQ(parent.childCount, 0);
    EXPECT_EQ(a->parent, 0u);
}

TEST_F(RoutineTest, PatternPositionFallsBackToTheFirstPattern)
{
    CHARA_DATA& o = b.P(0);
    // Frame 7 is past the end of a two-frame pattern, so only the frame is reset. Pattern 77 has
    // no frames, so the pattern itself goes back to 0 and the count returned is that of pattern 0.
    o.player.frame = 7;
    EXPECT_EQ(chara::ValidatePatternPosition(o), 2);
    EXPECT_EQ(o.player.frame, 0);
    o.player.pattern = 77;
    EXPECT_EQ(chara::ValidatePatternPosition(o), 2);
    EXPECT_EQ(o.player.pattern, 0);
}

TEST_F(RoutineTest, DrawTransformScalesRotatesAndMirrors)
{
    CHARA_DATA& o = b.P(0);
    o.scaleX = 2.0f;
    o.scaleY = 1.0f;
    o.angle = {0, 0, 2500};  // a quarter turn
    std::array<DRAW_POINT, 4> q{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}}};
    chara::ApplyDrawTransform(o, q);
    // Scaling comes before rotation: (1, 0) becomes (2, 0), and the quarter turn takes it to (0,
    // 2). Rotating first would give (0, 1), as scaleY is 1. Angles count 10000 to a full turn.
    EXPECT_NEAR(q[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(q[0].y, 2.0f, 1e-5);
    o.angle = {};
    o.facing = 1;
    std::array<DRAW_POINT, 4> d{{{1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    chara::ApplyDrawTransformForDraw(o, d, 1.5f, 1.0f);
    // The object's scale and the global one multiply, 1 * 2 * 1.5 = 3, and the left-facing mirror
    // makes it -3. The y value is only flipped, as both of its scales are 1.
    EXPECT_FLOAT_EQ(d[0].x, -3.0f);
    EXPECT_FLOAT_EQ(d[0].y, -1.0f);
}

TEST_F(RoutineTest, MoveNamesTakeTheLastSkillRing)
{
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "Mv_Walk";
    std::snprintf(p.lastSkillNames[0].data(), 64, "Mv_Skill");
    p.lastSkillCount = 1;
    MOVE_NAMES names;
    chara::GetMoveNames(p, names);
    EXPECT_EQ(names.count, 2);
    EXPECT_EQ(names.names[0], "Mv_Walk");
    EXPECT_EQ(names.names[1], "Mv_Skill");
    p.lastSkillCount = 99;  // a corrupt count reads no further than the ring
    chara::GetMoveNames(p, names);
    // The total stops at 3, the size of MOVE_NAMES::names, with the current move still in first
    // place.
    EXPECT_EQ(names.count, 3);
}

TEST_F(RoutineTest, ChordDetectorHoldsWhileEitherButtonStaysDown)
{
    constexpr uint32_t A = 1, B = 2;
    PLAYER_DATA& p = b.P(0);
    ClearInputHistory(p.history);
    // One call stands for one frame. The word goes into the history before the detectors step,
    // since they judge the newest input; buttons sit in the low bits and the direction bit is
    // shifted above them.
    auto push = [&](int dir, uint32_t buttons) {
        PushInputHistoryWord(p.history, buttons | (CommandDirectionBit(dir) << kHistoryDirectionShift), false);
        chara::StepChordDetectors(p);
    };
    push(5, 0);
    EXPECT_EQ(p.chordStates[0], 0);
    // Both buttons together switch the detector on. After that A alone keeps it on, and it drops
    // only on the frame when neither button is down.
    push(2, A | B);
    EXPECT_EQ(p.chordStates[0], 1);
    push(5, A);
    EXPECT_EQ(p.chordStates[0], 1);
    push(5, 0);
    EXPECT_EQ(p.chordStates[0], 0);
    EXPECT_EQ(p.chordStates[1], 0);
}

// Side queries.

TEST_F(RoutineTest, NearestEnemyByDistanceLimitAndActiveMember)
{
    CHARA_DATA& o = b.P(0);
    o.posX = 0;
    b.P(1).posX = 1001;
    b.world.charaList.Build();
    // In mode 0 only the horizontal distance counts and the limit is inclusive: 1001 is outside
    // 1000, and 1000 is inside. Positions are read live, so moving a fighter needs no new Build().
    EXPECT_EQ(FindNearestEnemy(o, 0, 1000), nullptr);
    b.P(1).posX = 1000;
    EXPECT_EQ(FindNearestEnemy(o, 0, 1000), &b.P(1));
    b.P(1).posX = 3000;
    // Offsets of 3000 and 4000 make a straight distance of 5000, which mode 1 measures: a limit of
    // 5000 accepts it and 4999 does not. GetSpawnTarget still reports the horizontal 3000.
    b.P(1).posY = -4000;
    int32_t d = 0;
    EXPECT_EQ(FindNearestEnemy(o, 1, 5000), &b.P(1));
    EXPECT_EQ(FindNearestEnemy(o, 1, 4999), nullptr);
    EXPECT_EQ(GetSpawnTarget(o, d), &b.P(1));
    EXPECT_EQ(d, 3000);
    // A fighter in slot 3 on side 1 is not its side's active member.
    battletest::SetupFighter(b.world, 3, b.data.get(), 1, 100);
    b.world.charaList.Build();
    // A limit of 0 means no limit: the enemy is 3000 away and is still found.
    EXPECT_EQ(FindNearestEnemy(o, 0, 0), &b.P(1));
    // With slots 1 and 3 listed for side 1, slot 3 becomes the active member and slot 1 stops
    // being a target.
    SideTeamInfo(1) = {1, {1, 3}, 1};
    EXPECT_EQ(FindNearestEnemy(o, 0, 0), &b.P(3));
    EXPECT_TRUE(IsSideActivePlayer(b.P(3)));
    EXPECT_FALSE(IsSideActivePlayer(b.P(1)));
    SideTeamInfo(1) = {};
}

TEST_F(RoutineTest, NearestEnemyAmongCandidatesMatchesTheSearchForEverySide)
{
    // The candidates answer what the search over the list answers, for objects of either side,
    // of a side with no fighter and of an unusual side value, with one candidate per side (the
    // sole enemy needs no distance), with a side's fighter absent and with two candidates on
    // one side.
    CHARA_DATA& asker = b.P(2);
    battletest::SetupFighter(b.world, 2, b.data.get(), 0, 0);
    const struct {
        const char* arrangement;
        bool sideOneListed;
        uint8_t extraSide;  // 255: no extra candidate in slot 3
    } cases[] = {
        {"one per side", true, 255},
        {"side 1 not listed", false, 255},
        {"a second candidate on side 2", true, 2},
    };
    for (const auto& c : cases) {
        b.P(1).inUse = c.sideOneListed ? 1 : 0;
        if (c.extraSide != 255) {
            battletest::SetupFighter(b.world, 3, b.data.get(), c.extraSide, 5000);
            SideTeamInfo(0) = {1, {0, 3}, 1};
        }
        b.world.charaList.Build();
        // The candidates are gathered once per arrangement, before the asker's side and position
        // change, so one set must serve every asker.
        const ENEMY_CANDIDATES candidates = FindEnemyCandidates();
        for (const uint8_t side : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(7)}) {
            for (const int32_t x : {-30000, -20000, 0, 4000, 20000}) {
                asker.side = side;
                asker.posX = x;
                EXPECT_EQ(NearestEnemyAmong(candidates, asker), FindNearestEnemy(asker, 0, 0))
                    << c.arrangement << ", side " << int(side) << " at " << x;
            }
        }
        // The extra fighter and the team info are undone here so that the next arrangement starts
        // without them. P(1).inUse needs no undoing because each case sets it at the top.
        SideTeamInfo(0) = {};
        b.P(3).inUse = 0;
    }
}

// The nearest enemy among the candidates found once is the one FindNearestEnemy finds for each
// object: with one enemy per side (no distance measured), and with two enemies of a third side's
// fighter, where the nearer one, then the first listed, wins.
TEST_F(RoutineTest, NearestEnemyAmongTheCandidatesAgreesWithTheWalk)
{
    CHARA_DATA& effect0 = *battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    CHARA_DATA& effect1 = *battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    // The list is rebuilt first so that changes to offStage, slots or positions made since the
    // last call count for both ways of searching.
    const auto agree = [&](const char* what) {
        b.world.charaList.Build();
        const ENEMY_CANDIDATES candidates = FindEnemyCandidates();
        for (CHARA_DATA* o : {static_cast<CHARA_DATA*>(&b.P(0)), static_cast<CHARA_DATA*>(&b.P(1)), &effect0, &effect1}) {
            EXPECT_EQ(NearestEnemyAmong(candidates, *o), FindNearestEnemy(*o, 0, 0)) << what << " side " << int(o->side);
        }
    };
    agree("one enemy each");
    EXPECT_EQ(NearestEnemyAmong(FindEnemyCandidates(), effect0), &b.P(1));
    b.P(1).offStage = 1;
    agree("no enemy for side 0");
    EXPECT_EQ(NearestEnemyAmong(FindEnemyCandidates(), effect0), nullptr);
    b.P(1).offStage = 0;
    // Slot 2 on side 2 is that side's active fighter: sides 0 and 1 now have two enemies each.
    battletest::SetupFighter(b.world, 2, b.data.get(), 2, 0);
    const struct { int32_t x2; int32_t effectX; } cases[] = {
        {0, -20000}, {0, 20000}, {-30000, 0}, {-10000, -15000}, {30000, 25000},
    };
    for (const auto& c : cases) {
        b.P(2).posX = c.x2;
        effect0.posX = effect1.posX = c.effectX;
        agree("three sides");
    }
    // Equally near: the first listed of the two.
    b.P(2).posX = 0;
    // Both enemies are exactly 10000 away, at 0 and at 20000, so only the list order can decide,
    // and slot 1 comes before slot 2.
    effect0.posX = 10000;
    b.P(1).posX = 20000;
    agree("a tie");
    EXPECT_EQ(NearestEnemyAmong(FindEnemyCandidates(), effect0), &b.P(1));
}

TEST_F(RoutineTest, KxtGainStopsForLimitedObjectsAndKnockBack)
{
    b.world.charaList.Build();
    EXPECT_TRUE(IsSideKxtGainAllowed(0));
    // A limit on the opponent stops the gain of side 0. Knock-back on a side's own fighter stops
    // that side alone, even in state 1, and a running KO delay stops side 1 too, which was allowed
    // just before.
    b.P(1).overrides.limitByte = 1;
    EXPECT_FALSE(IsSideKxtGainAllowed(0));
    b.P(1).overrides.limitByte = 0;
    b.P(0).knockState.words[kBoundWordVectorState] = 1;
    EXPECT_FALSE(IsSideKxtGainAllowed(0));
    EXPECT_TRUE(IsSideKxtGainAllowed(1));
    b.world.roundFlow.koDelay = 5;
    EXPECT_FALSE(IsSideKxtGainAllowed(1));
}

TEST_F(RoutineTest, IncomingProjectileIsPredictedInFrames)
{
    // Fighter 0 at -20000; its hurt box spans 12 pixels either side.
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 1, true);
    ASSERT_NE(e, nullptr);
    b.world.charaList.Build();
    e->hitsLeft = 1;
    e->facing = 1;
    e->posX = 0;
    e->ownMotion.vx = -1000;
    // The attack box {0..40} mirrored: x from -5120 to 0; the fighter's right edge is -18464.
    EXPECT_EQ(PredictIncomingHit(b.P(0)), 13);
    e->ownMotion.vx = -100;  // not faster than 100
    EXPECT_EQ(PredictIncomingHit(b.P(0)), 0);
}

// The script host is declared before the battle so that it outlives the world that points at it.
class ScriptRoutineTest : public ::testing::Test {
protected:
    battletest::ScriptedHost host;
    battletest::SyntheticBattle b;
    // The host is attached after both members exist and before each test body runs.
    void SetUp() override { b.world.SetScriptHost(&host); }
};

TEST_F(ScriptRoutineTest, IntegerFunctionsAnswerOneWhenMissing)
{
    EXPECT_EQ(chara::CallScriptInt(b.P(0), "CheckSousai"), 1);  // the clash is allowed
    // Once a function exists its answer is passed on as it is, including 0 and negative numbers.
    // Only a missing function gives 1.
    host.intFunctions["CheckSousai"] = 0;
    host.intFunctions["KoCheck"] = -7;
    EXPECT_EQ(chara::CallScriptInt(b.P(0), "CheckSousai"), 0);
    EXPECT_EQ(chara::CallScriptInt(b.P(0), "KoCheck"), -7);
    EXPECT_EQ(chara::CallScriptInt(b.P(0), "CheckAttackCatch"), 1);
}

TEST_F(ScriptRoutineTest, GeneralInterruptCarriesItsValueToTheSide)
{
    SendGeneralInterrupt(1, 42);  // no such function: nothing is called
    EXPECT_TRUE(host.argCalls.empty());
    host.argFunctions.insert("GeneralInterrupt");
    SendGeneralInterrupt(1, 42);
    // Side -1 addresses both sides, player 0 first. The two sends after the function was added
    // therefore leave three records, and the earlier send leaves none.
    SendGeneralInterrupt(-1, -3);
    const std::string p0 = std::to_string(b.P(0).id), p1 = std::to_string(b.P(1).id);
    const std::vector<std::string> expected = {"GeneralInterrupt:" + p1 + ":2:42", "GeneralInterrupt:" + p0 + ":2:-3",
                                               "GeneralInterrupt:" + p1 + ":2:-3"};
    EXPECT_EQ(host.argCalls, expected);
}

TEST_F(ScriptRoutineTest, EntranceMoveFallsBackToNeutralAndMarksTheRound)
{
    const struct {
        const char* name;  // null: the function is missing
        bool moveExists;
        const char* started;
        uint8_t flags;
    } cases[] = {
        {"Mv_Entrance", true, "Mv_Entrance", 0},
        {"Mv_Entrance", false, "Mv_Neutral", 1},  // the named move is not in the move list
        {"", true, "Mv_Neutral", 1},
        {nullptr, false, "Mv_Neutral", 1},
    };
    for (const auto& c : cases) {
        PLAYER_DATA& p = b.P(0);
        p.roundEndFlags = 0;
        // A request left over from the previous case could outrank the entrance move, so each case
        // starts with none.
        p.pendingMove.Clear();
        host.stringFunctions.clear();
        host.moves.clear();
        if (c.name) host.stringFunctions["GetEntranceMvName"] = c.name;
        // For the empty name this puts an empty entry in the move list, which shows that an empty
        // answer falls back even when such a move exists.
        if (c.moveExists) host.moves.insert(c.name ? c.name : "");
        EXPECT_TRUE(chara::SetEntranceMove(p)) << c.started;
        EXPECT_EQ(p.currentMove.name, c.started);
        EXPECT_EQ(p.roundEndFlags, c.flags) << c.started;
    }
}

TEST_F(ScriptRoutineTest, EntranceMoveYieldsToAHigherPendingRequest)
{
    PLAYER_DATA& p = b.P(0);
    host.stringFunctions["GetEntranceMvName"] = "Mv_Entrance";
    host.moves.insert("Mv_Entrance");
    p.pendingMove.Clear();
    p.pendingMove.name = "Mv_Other";
    p.pendingMove.SetPriority(5);
    // The entrance move is offered as a request like any other and loses to priority 5. The start
    // then takes whichever request is pending, so the call still returns true although another
    // move began.
    EXPECT_TRUE(chara::SetEntranceMove(p));
    EXPECT_EQ(p.currentMove.name, "Mv_Other");
}

TEST_F(ScriptRoutineTest, ResultMoveWithoutAMoveMarksTheRoundAndRequestsNothing)
{
    PLAYER_DATA& p = b.P(1);
    p.currentMove.name = "Mv_Neutral";
    EXPECT_FALSE(chara::RequestResultMove(p));
    EXPECT_EQ(p.roundEndFlags, 2);
    EXPECT_EQ(p.currentMove.name, "Mv_Neutral");
    EXPECT_TRUE(p.pendingMove.name.empty());

    p.roundEndFlags = 0;
    host.stringFunctions["GetResultMvName"] = "Mv_Win";
    host.moves.insert("Mv_Win");
    // With a name that exists the move is already current when the call returns, and the round-end
    // flag stays clear.
    EXPECT_TRUE(chara::RequestResultMove(p));
    EXPECT_EQ(p.currentMove.name, "Mv_Win");
    EXPECT_EQ(p.roundEndFlags, 0);
}

TEST_F(ScriptRoutineTest, CommandMoveTakesTheEntryWithItsListPriority)
{
    PLAYER_DATA& p = b.P(0);
    EXPECT_FALSE(chara::RequestCommandMove(p, 20));  // no command list
    auto list = std::make_shared<CBtlSkillCommandList>();
    // Priority is the distance from the end of the list: for three entries, 10 gets 3, 20 gets 2
    // and 30 gets 1. That is why 30 cannot replace the pending 20.
    for (int32_t number : {10, 20, 30}) list->Add(number, {}).request.name = "Mv_Skill" + std::to_string(number);
    p.skillState.commands = list;
    p.pendingMove.Clear();

    EXPECT_FALSE(chara::RequestCommandMove(p, 99));  // not in the list
    EXPECT_TRUE(chara::RequestCommandMove(p, 20));
    EXPECT_EQ(p.pendingMove.name, "Mv_Skill20");
    EXPECT_EQ(p.pendingMove.kind1, 20);
    EXPECT_EQ(p.pendingMove.Priority(), 2);
    EXPECT_FALSE(chara::RequestCommandMove(p, 30));  // further back: lower priority
    EXPECT_EQ(p.pendingMove.name, "Mv_Skill20");
    // An effect asks through its owner's player and fills its own pending request.
    PL_EFFECT* e = battletest::SpawnEffect(b.world, p, b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(chara::RequestCommandMove(*e, 10));
    EXPECT_EQ(e->pendingMove.name, "Mv_Skill10");
    EXPECT_EQ(e->pendingMove.Priority(), 3);
}

} // namespace
