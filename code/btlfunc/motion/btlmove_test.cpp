/*
 * Checks battle movement against hand-worked numbers on a small synthetic battle with two
 * fighters. Tests in the fixture place the objects, write their motion fields directly, call one
 * movement routine or a whole sweep, and read the fields back. The camera, the position buffers
 * and the knock-back table live outside the battle object, so the fixture resets or installs them
 * before a test body runs. A closing scenario plays whole frames twice from one data set and
 * compares the resulting state images byte by byte. Positive y points down to the ground at 0, and
 * 128 units make one pixel.
 */
#include "code/btlfunc/motion/btlmove.h"

#include <gtest/gtest.h>

#include "code/btlfunc/hits/btlcomboscale.h"

#include <algorithm>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/camera/btlcamerafighters.h"
#include "code/btlfunc/hits/btlcombo.h"

namespace {

// A knock-back table: status 0 with one step (the victims' running step) whose wall-bound vector
// is status 7.
class FakeKnockBack {
public:
    // Builds the table and hands its ownership to the global vector table slot, where the movement
    // code looks it up. The destructor releases it again, so a later test does not see these
    // steps.
    FakeKnockBack()
    {
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        // Eight entries are needed so that index 7, the target of the wall bounce, exists.
        // Statuses 1 to 6 stay without steps.
        table->set->statuses.resize(8);
        table->set->statuses[0].tbl.resize(1);
        table->set->statuses[0].wallbound_vector = 7;
        // The bounce starts at status 7, so that status needs a step of its own, whose flags
        // decide whether the wall hit is counted.
        table->set->statuses[7].tbl.resize(1);
        table->loaded = 1;
        SetVectorTable(std::move(table));
    }
    ~FakeKnockBack() { ReleaseVectorTable(); }
    // Looks the step up in the installed table on each call, so a test's edits reach the very data
    // that RunningStep hands to the movement code.
    BTLVECTORSTEP& Step() { return GetVectorTable()->set->statuses[0].tbl[0]; }
    int32_t& WallVector() { return GetVectorTable()->set->statuses[0].wallbound_vector; }
};

// The battle is declared before the knock-back table, so the table is released first while the
// battle still exists. SetUp returns the camera to its reset range, on which the edge values of
// plus and minus 89600 in these tests depend.
class MoveTest : public ::testing::Test {
protected:
    battletest::SyntheticBattle b;
    FakeKnockBack kb;
    void SetUp() override
    {
        GetBattleCamera().Reset();
        PositionBuffers().Reset();
    }
};

// The step would end at y = -100 + 300 = 200, below the ground. A third of it, 100 of 300, lies
// above the ground, so x moves by a third of 300, from 1000 to 1100. The pending displacement
// stays zero because the landing has already applied the whole usable part.
TEST_F(MoveTest, LandingKeepsOnlyThePartOfTheStepBeforeTheGround)
{
    CHARA_DATA& o = b.P(0);
    o.posX = 1000;
    o.posY = -100;
    o.ownMotion.vx = 300;
    o.ownMotion.vy = 300;
    chara::MoveStep(o);
    EXPECT_EQ(o.posX, 1100);
    EXPECT_EQ(o.posY, 0);
    EXPECT_EQ(o.landed, 1);
    EXPECT_EQ(o.landingPending, 1);
    EXPECT_EQ(o.pendingDx, 0);
    EXPECT_EQ(o.pendingDy, 0);
}

// The pending x step is the sum of the three motions as they stood before the call: 100 + 7 + 40 =
// 147. Accelerations act afterwards, so the own speed becomes 110 and the decaying one 40 - 30 =
// 10 for the next step.
TEST_F(MoveTest, AStepCollectsMotionsAndIntegratesAfterwards)
{
    CHARA_DATA& o = b.P(0);
    o.posY = -5000;
    o.ownMotion = {100, 10, -200, 50, 0, 0};
    o.knockMotion.vx = 7;
    o.decayMotion[0].vx = 40;
    o.decayMotion[0].ax = -30;
    chara::MoveStep(o);
    EXPECT_EQ(o.pendingDx, 147);
    EXPECT_EQ(o.pendingDy, -200);
    EXPECT_EQ(o.posX, -20000);  // the step never moves the position itself
    EXPECT_EQ(o.ownMotion.vx, 110);
    EXPECT_EQ(o.ownMotion.vy, -150);
    EXPECT_EQ(o.lastKnockVx, 7);
    EXPECT_EQ(o.decayMotion[0].vx, 10);
    chara::MoveStep(o);  // 10 - 30 changes sign: the decaying motion stops
    EXPECT_EQ(o.decayMotion[0].vx, 0);
    EXPECT_EQ(o.decayMotion[0].ax, 0);
}

// The third step would give 400 - 300 = 100, which is past the limit of 200 in the direction of
// the acceleration, so the speed is held at 200. The fourth falls to -100 and is held again, since
// the acceleration itself stays in place.
TEST_F(MoveTest, VelocityLimitStopsTheAcceleration)
{
    CHARA_DATA& o = b.P(0);
    o.ownMotion.vx = 1000;
    o.ownMotion.ax = -300;
    o.vxLimit = 200;
    std::vector<int32_t> speeds;
    for (int i = 0; i < 4; ++i) {
        chara::MoveStep(o);
        speeds.push_back(o.ownMotion.vx);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{700, 400, 200, 200}));
    o.ownMotion.vx = 250;
    // The step gives 250 - 300 = -50, below the limit of 1, and a limit of 1 or -1 is turned into
    // speed 0 rather than used as a speed.
    o.vxLimit = 1;  // +-1 brakes to a stop
    chara::MoveStep(o);
    EXPECT_EQ(o.ownMotion.vx, 0);
}

TEST_F(MoveTest, FrameMotionSetsOrAddsMirroredByFacing)
{
    CHARA_DATA& o = b.P(1);  // faces left
    o.ownMotion.vx = 50;
    // Both nibbles are 2, so x and y add to what is there. Facing left negates the x velocity, the
    // x acceleration and the limit, while y is taken as it is.
    chara::ApplyFrameMotion(o, {0x22, 100, 10, 5, 1}, 300, nullptr);
    EXPECT_EQ(o.ownMotion.vx, 50 - 100);
    EXPECT_EQ(o.ownMotion.ax, -5);
    EXPECT_EQ(o.vxLimit, -300);
    EXPECT_EQ(o.ownMotion.vy, 10);
    // High nibble 1 clears the x motion before adding, so the earlier -50 is gone and the result
    // is -100. Low nibble 0 leaves y alone, which keeps its 10.
    chara::ApplyFrameMotion(o, {0x10, 100, 0, 0, 0}, 0, nullptr);
    EXPECT_EQ(o.ownMotion.vx, -100);
    EXPECT_EQ(o.ownMotion.ax, 0);
    EXPECT_EQ(o.ownMotion.vy, 10);
}

TEST_F(MoveTest, SineWaveDeltasSumToZeroOverAPeriod)
{
    WAVE_RECORD w;
    // StartWave winds the phase back from 0 to 7 and steps once. With a half period of 4 that step
    // runs from round(10 sin(7 pi/4)) = -7 to 0, a delta of 7.
    chara::StartWave(w, 1, 10, 8, 0.0f);
    // The first delta belongs to the start phase: round(10 sin(pi/4)) - 0.
    EXPECT_EQ(w.delta, 7);
    int32_t sum = w.delta;
    // Seven more steps complete the period of eight. Each delta is the difference of two
    // neighbouring rounded sine values, so the sum telescopes to exactly zero and rounding leaves
    // no drift.
    for (int i = 1; i < 8; ++i) {
        chara::StepWave(w);
        sum += w.delta;
    }
    EXPECT_EQ(sum, 0);
    WAVE_RECORD one;
    chara::StartWave(one, 1, 10, 1, 0.0f);  // a one-frame period stays still
    EXPECT_EQ(one.delta, 0);
}

// The fighters stand 89300 + 90000 = 179300 apart, 100 more than the maximum. The one being moved
// is the leftmost, so it alone is drawn in, to 89300 - 179200 = -89900. That is still 300 past the
// screen edge, which is why the wall flag has to be set.
TEST_F(MoveTest, FightersNeverStandFurtherApartThanTheMaximum)
{
    b.P(0).posX = -90000;
    b.P(0).existFlags = kExistFlagNoWall;  // the screen clamp would keep it within 700 pixels
    b.P(1).posX = 89300;
    chara::ApplyPendingDisplacement(b.P(0), false);
    EXPECT_EQ(b.P(1).posX - b.P(0).posX, kMaxFighterDistance);
    EXPECT_EQ(b.P(0).posX, 89300 - kMaxFighterDistance);
}

// The sweep keeps objects off the fighters' extent as it stands when each one moves: an effect
// that carries a fighter along by its link widens the extent, and an effect after it that stands
// at the new far end is moved in by the rest.
TEST_F(MoveTest, TheSweepSeesTheFightersExtentAnEarlierEffectChanged)
{
    b.P(0).posX = -90000;
    b.P(1).posX = 0;
    b.P(0).existFlags = b.P(1).existFlags = kExistFlagNoWall;
    // This effect makes the sweep work out the fighters' extent, -90000 to 0, and keep it for the
    // run. The carrier must then discard it; with the old extent the plain effect would stay at
    // 89300.
    PL_EFFECT* before = battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    PL_EFFECT* carrier = battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    PL_EFFECT* plain = battletest::SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    ASSERT_TRUE(before && carrier && plain);
    before->posX = 0;
    carrier->posX = plain->posX = 89300;
    // An active link takes the carrier out of the objects that move only themselves, so it goes
    // through the full displacement and sets the linked fighter's base to 89300.
    carrier->linkActive = 1;
    carrier->linked = b.P(1).id;
    b.world.charaList.Build();
    b.world.charaList.Compact();
    ApplyPendingMoves(false);
    EXPECT_EQ(chara::WorldX(b.P(1)), 89300);
    EXPECT_EQ(carrier->posX, 89300);
    // The extent is now 179300 wide and this effect stands exactly at its right end, so it is put
    // at the left end plus the maximum, 89200. The result depends on the carrier being swept ahead
    // of it.
    EXPECT_EQ(plain->posX, -90000 + kMaxFighterDistance);
    EXPECT_EQ(before->posX, 0);
}

TEST_F(MoveTest, ScreenClampKeepsTheRestInThePendingDisplacement)
{
    CHARA_DATA& o = b.P(0);
    o.posX = 100000;
    // With accumulation on, the part cut off, 100000 - 89600 = 10400, goes into the pending
    // displacement. With it off, as in the next call, the excess is dropped.
    chara::ClampToScreen(o, true);
    EXPECT_EQ(o.posX, 89600);
    EXPECT_EQ(o.pendingDx, 10400);
    o.posX = -95000;
    o.pendingDx = 0;
    chara::ClampToScreen(o, false);
    EXPECT_EQ(o.posX, -89600);
    EXPECT_EQ(o.pendingDx, 0);
    o.existFlags = kExistFlagNoWall;
    o.posX = -95000;
    chara::ClampToScreen(o, false);
    EXPECT_EQ(o.posX, -95000);
}

TEST_F(MoveTest, ACorneredVictimPushesItsAttackerBack)
{
    CHARA_DATA& victim = b.P(1);
    CHARA_DATA& attacker = b.P(0);
    victim.lastHit = attacker.id;
    kb.Step().vector_returntime = 10;
    kb.Step().vector_returnvalue = 50;
    // Puts the victim in the knock-back state, without which the clamp still holds it at the edge
    // but pushes nobody back.
    victim.knockState.words[kBoundWordVectorState] = 2;
    // Set by hand because MoveStep, which normally records the knock-back speed of the step just
    // made, is not called here.
    victim.lastKnockVx = 500;
    victim.posX = 90000;
    attacker.posX = 70000;
    chara::ClampToScreen(victim, false);
    EXPECT_EQ(victim.posX, 89600);
    // The attacker's position less 500 is 69500, still within the screen, so the full speed
    // counts. Half of it is returned with the sign reversed: 500 * 50 / -100 = -250.
    EXPECT_EQ(attacker.pendingDx, 500 * 50 / -100);
    // Past the return time: no push-back.
    attacker.pendingDx = 0;
    victim.posX = 90000;
    // The push-back needs a frame count below the return time, so 10 against 10 is already too
    // late.
    victim.knockState.words[kBoundWordFramesInStep] = 10;
    chara::ClampToScreen(victim, false);
    EXPECT_EQ(attacker.pendingDx, 0);
}

TEST_F(MoveTest, TheSecondSweepMovesTheAttackerPushedBackInTheFirst)
{
    CHARA_DATA& attacker = b.P(0);
    CHARA_DATA& victim = b.P(1);
    victim.lastHit = attacker.id;
    kb.Step().vector_returntime = 10;
    kb.Step().vector_returnvalue = 100;
    attacker.posX = 80000;
    victim.posX = 89000;
    victim.knockState.words[kBoundWordVectorState] = 2;
    victim.lastKnockVx = 1000;
    victim.pendingDx = 1000;  // carried into the corner this frame
    // The sweep walks the character list and not the fighters themselves, so the list has to be
    // built first.
    b.world.charaList.Build();
    // The victim reaches 90000 and is clamped to 89600, which leaves 1000 * 100 / -100 = -1000
    // pending on the attacker. The second sweep applies it without running the wall and screen
    // rules again, so it cannot set off another push.
    ApplyPendingMoves(false);
    EXPECT_EQ(victim.posX, 89600);
    EXPECT_EQ(attacker.pendingDx, 0);
    EXPECT_EQ(attacker.posX, 80000 - 1000);
}

// The command marks the object with its kill byte and ends the flagged child, but the object
// itself stays in use. The second call must change nothing: the counter goes from 3 to 2, and a
// repeated count would show as 1.
TEST_F(MoveTest, VanishEndsChildrenButLeavesTheObject)
{
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true);
    PL_EFFECT* child = battletest::SpawnEffect(b.world, *e, b.data.get(), 4, true);
    ASSERT_TRUE(e && child);
    AddChild(*e, *child);
    child->objectFlags |= kObjFlagEraseParentPatChange;
    b.P(0).objectCounters[2] = 3;
    e->objectCountKey = 21;  // counter 2, one less
    VanishByCommand(*e);
    VanishByCommand(*e);  // only once
    EXPECT_EQ(e->killByte, 1);
    EXPECT_EQ(e->inUse, 1);
    EXPECT_EQ(child->inUse, 0);
    EXPECT_EQ(b.P(0).objectCounters[2], 2);
}

TEST_F(MoveTest, WallBoundTurnsTheKnockBackAround)
{
    battletest::ScriptedHost host;
    b.world.SetScriptHost(&host);
    // Without the stage side flag the bounce is tested against the camera's view range, not the
    // stage limit.
    kb.Step().flags = kStepBoundWall;
    CHARA_DATA& o = b.P(1);
    o.knockState.words[kBoundWordVectorState] = 2;
    o.knockMotion.vx = -800;
    o.posX = -89600;  // the left screen edge
    o.posY = -3000;
    auto started = [&o] { return o.knockRequest.words[kBoundWordRequestFlag] != 0; };
    // Without the standard script table the request is offered but nothing bounces.
    chara::CheckWallBound(o);
    // The move request comes before the script table is looked for, so it is left behind even
    // though the function returns without a bounce.
    EXPECT_EQ(o.pendingMove.name, "Mv_Bound");
    EXPECT_FALSE(started());
    EXPECT_EQ(o.hitStop, 0);
    EXPECT_EQ(o.posX, -89600);
    // Clearing the request lets the later check of the same name prove that the second call made
    // it anew.
    o.pendingMove.Clear();
    host.rootTables.insert("Battle_Std");
    chara::CheckWallBound(o);
    ASSERT_TRUE(started());
    EXPECT_EQ(o.knockRequest.words[kBoundWordStatus], 7);
    // Side word 0 stands for the left wall. The object is then shifted 64 units away from that
    // wall, to the right.
    EXPECT_EQ(o.knockRequest.words[kBoundWordWallSide], 0);
    EXPECT_EQ(o.pendingMove.name, "Mv_Bound");
    EXPECT_EQ(o.wallCount, 1);
    EXPECT_EQ(o.hitStop, 10);
    EXPECT_EQ(o.hitStopDelay, 1);
    EXPECT_EQ(o.posX, -89600 + 64);
    // Zero speed at the left edge is a left wall; in hit stop nothing happens.
    o.knockRequest = BOUND_RECORD{};
    o.knockMotion.vx = 0;
    o.posX = -89600;
    // The hit stop of 10 left by the previous bounce is still running, so the call returns before
    // it looks at the position.
    chara::CheckWallBound(o);
    EXPECT_FALSE(started());
    o.hitStop = 0;
    chara::CheckWallBound(o);
    ASSERT_TRUE(started());
    EXPECT_EQ(o.knockRequest.words[kBoundWordWallSide], 0);
    // At the right wall the side word is 1; without a vector the bounce is left out.
    o.knockRequest = BOUND_RECORD{};
    o.hitStop = 0;
    o.posX = 89600;
    // A speed of zero passes the direction test for both walls, so here the position alone picks
    // the right one.
    chara::CheckWallBound(o);
    EXPECT_EQ(o.knockRequest.words[kBoundWordWallSide], 1);
    o.knockRequest = BOUND_RECORD{};
    // With no vector in the table the script event is asked, with -1 as its default answer. A
    // result that is still -1 ends the call before the hit stop and the shift.
    kb.WallVector() = -1;
    o.hitStop = 0;
    o.posX = 89600;
    chara::CheckWallBound(o);
    EXPECT_FALSE(started());
    // The host is local to this test body while the battle belongs to the fixture and outlives it,
    // so the pointer must be withdrawn here.
    b.world.SetScriptHost(nullptr);
}

TEST_F(MoveTest, TurnToEnemyRequestsTheTurnAndScriptsApplyIt)
{
    CHARA_DATA& o = b.P(0);
    b.world.charaList.Build();
    // The enemy is to the right and the fighter already faces right, so no turn is requested and
    // the result is false.
    EXPECT_FALSE(chara::TurnToEnemy(o));
    EXPECT_EQ(o.enemyFacing, 0);
    b.P(1).posX = -30000;
    // With the enemy now on the left, the call writes the requested facing and leaves the facing
    // itself at 0. SetFacing carries out the turn and restarts the count of frames since it.
    EXPECT_TRUE(chara::TurnToEnemy(o));
    EXPECT_EQ(o.facing, 0);
    EXPECT_EQ(o.requestedFacing, 1);
    EXPECT_TRUE(chara::SetFacing(o, o.requestedFacing, true));
    EXPECT_EQ(o.facing, 1);
    EXPECT_EQ(o.framesSinceTurn, 0);
}

TEST_F(MoveTest, LinksKeepWorldPositions)
{
    CHARA_DATA& parent = b.P(0);
    PL_EFFECT* e = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    PL_EFFECT* g = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    ASSERT_TRUE(e && g);
    // Clears the parent ids so that both effects start unattached and ReparentObject makes the
    // links under test.
    e->parent = g->parent = 0;
    e->posX = 500;
    e->posY = -700;
    ReparentObject(*e, &parent);
    e->objectFlags |= kObjFlagParentMove;
    FollowParentMove(parent);
    EXPECT_EQ(chara::WorldX(*e), 500);
    EXPECT_EQ(chara::WorldY(*e), -700);
    // The parent stands at -20000, so keeping world x at 500 takes an own position of 500 + 20000
    // = 20500. FollowParentMove writes the base alone, so the conversion was made when the effect
    // was attached.
    EXPECT_EQ(e->posX, 20500);
    parent.posX += 1000;
    FollowParentMove(parent);
    EXPECT_EQ(chara::WorldX(*e), 1500);

    // Detaching a middle object hands its moving child to the grandparent.
    ReparentObject(*g, &parent);
    EXPECT_EQ(parent.childCount, 2);
    ASSERT_EQ(DetachFromParent(*e), 1);
    ReparentObject(*e, g);
    EXPECT_EQ(parent.childCount, 1);
    EXPECT_EQ(g->childCount, 1);
    EXPECT_EQ(chara::WorldX(*e), 1500);
    // The child passes to the parent of g, which then has two children again, g and the child, and
    // the child's world position is unchanged.
    DetachChildren(*g);
    EXPECT_EQ(g->childCount, 0);
    EXPECT_EQ(e->parent, parent.id);
    EXPECT_EQ(parent.childCount, 2);
    EXPECT_EQ(chara::WorldX(*e), 1500);
    // With "erase parent null" the child stays where it is, unattached.
    e->processFlags = kProcFlagEraseParentNull;
    DetachChildren(parent);
    EXPECT_EQ(e->parent, 0u);
    EXPECT_EQ(e->baseX, 0);
    // The base goes to 0 and the former world position of 1500 becomes the object's own, so it
    // does not jump when the link ends.
    EXPECT_EQ(e->posX, 1500);
    EXPECT_FALSE(e->objectFlags & kObjFlagParentMove);
}

TEST_F(MoveTest, FacingIsHandedToChildrenAndOwnedEffects)
{
    CHARA_DATA& parent = b.P(0);
    PL_EFFECT* c = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    PL_EFFECT* inv = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    ASSERT_TRUE(c && inv);
    c->parent = inv->parent = 0;
    ReparentObject(*c, &parent);
    ReparentObject(*inv, &parent);
    // The position is mirrored on a turn if the child both follows the parent's position and
    // carries the x mirror flag, because its x is then an offset from the parent.
    c->objectFlags |= kObjFlagParentMuki | kObjFlagMukiXPosMove | kObjFlagParentMove;
    inv->objectFlags |= kObjFlagParentMuki | kObjFlagMukiInvert;
    c->posX = 300;
    chara::SetFacing(parent, 1, true);
    PropagateFacingToChildren(parent);
    EXPECT_EQ(c->facing, 1);
    EXPECT_EQ(c->posX, -300);
    // The inverted child gets 1 xor 1 = 0, the facing it already has, so it is left untouched.
    EXPECT_EQ(inv->facing, 0);

    PL_EFFECT* owned = battletest::SpawnEffect(b.world, parent, b.data.get(), 4, false);
    owned->objectFlags |= kObjFlagParentMuki | kObjFlagMukiXPosMove;
    // The facing must differ from the owner's, since the position is mirrored on a change alone.
    // An owned effect holds an absolute x, so it is reflected about the owner: 2x - (x + 1000) = x
    // - 1000.
    owned->facing = 0;
    owned->posX = parent.posX + 1000;
    SetOwnedEffectsFacing(parent);
    EXPECT_EQ(owned->facing, 1);
    EXPECT_EQ(owned->requestedFacing, 1);
    EXPECT_EQ(owned->posX, parent.posX - 1000);
}

// Erasing ends the flagged child as well and sets the other fighter's reference to the erased
// effect to 0, so no id is left pointing at a slot that may be used again.
TEST_F(MoveTest, EraseTakesChildrenAlongAndDropsLinks)
{
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true);
    PL_EFFECT* child = battletest::SpawnEffect(b.world, *e, b.data.get(), 4, true);
    ASSERT_TRUE(e && child);
    AddChild(*e, *child);
    child->objectFlags |= kObjFlagEraseParentPatChange;
    b.P(1).lastHit = e->id;
    chara::Erase(*e);
    EXPECT_EQ(child->inUse, 0);
    EXPECT_EQ(e->inUse, 0);
    EXPECT_EQ(b.P(1).lastHit, 0u);
    chara::Erase(b.P(0));  // fighters are never erased
    EXPECT_EQ(b.P(0).inUse, 1);
}

TEST_F(MoveTest, EnteringAFrameAppliesItsMotionAndSineRecords)
{
    CJudraState& st = *b.data->patterns[1]->frames[0]->state;
    st.move = CJudraMove{0x12, {300, -200}, {-10, 5}};  // x set, y add
    st.asmx = 100;
    // The high nibble of the first value is the mode for both waves. The words are the x and y
    // amplitudes and then the x and y periods; the x amplitude alone is mirrored, giving -8 for a
    // fighter facing left.
    st.extra = CJudraStateExtra{0x10, {8, 4, 10, 20}, {0.5f, 0.0f}};
    PLAYER_DATA& o = b.P(1);  // facing left
    o.ownMotion.vy = 50;
    o.ownMotion.vx = 999;
    chara::ChangePattern(o, 1, 0);
    EXPECT_EQ(o.ownMotion.vx, -300);
    EXPECT_EQ(o.ownMotion.ax, 10);
    // The low nibble 2 adds, so 50 - 200 = -150, while the x velocity of 999 was cleared before
    // -300 went in.
    EXPECT_EQ(o.ownMotion.vy, -150);
    EXPECT_EQ(o.ownMotion.ay, 5);
    EXPECT_EQ(o.vxLimit, -100);
    EXPECT_EQ(o.sineX.mode, 1);
    EXPECT_EQ(o.sineX.amplitude, -8);
    EXPECT_EQ(o.sineX.period, 10);
    EXPECT_EQ(o.sineY.amplitude, 4);
    EXPECT_EQ(o.sineY.period, 20);

    // A frame without a motion record leaves the motion alone, even with a sine record.
    st.move.reset();
    PLAYER_DATA& q = b.P(0);
    q.ownMotion.vx = 77;
    chara::ChangePattern(q, 1, 0);
    EXPECT_EQ(q.ownMotion.vx, 77);
    EXPECT_EQ(q.sineX.mode, 0);
}

TEST_F(MoveTest, RoundSetUpResetsTheCameraAndRebuildsThePositionBuffers)
{
    GetBattleCamera().ClearPoints();
    bytes::ByteWriter fresh;
    GetBattleCamera().SaveState(fresh);
    b.P(0).posX = -80000;
    b.P(1).posX = 60000;
    for (int f = 0; f < 30; ++f) UpdateBattleCamera(true);
    bytes::ByteWriter moved;
    GetBattleCamera().SaveState(moved);
    // Makes sure the thirty updates really moved the camera away from its reset state; otherwise
    // the comparison after the reset would prove nothing.
    ASSERT_NE(moved.data(), fresh.data());

    // Takes the expected buffers from the present positions and then resets them, so a match at
    // the end shows that StartRoundView rebuilt them.
    UpdatePositionBuffers(true);
    bytes::ByteWriter buffers;
    PositionBuffers().SaveState(buffers);
    PositionBuffers().Reset();

    StartRoundView();
    GetBattleCamera().ClearPoints();  // the points are the frame's collection, not reset state
    bytes::ByteWriter camera, after;
    GetBattleCamera().SaveState(camera);
    PositionBuffers().SaveState(after);
    // All but the last two words, the box minimum of the last update, which a reset keeps.
    ASSERT_EQ(camera.data().size(), fresh.data().size());
    EXPECT_TRUE(std::equal(camera.data().begin(), camera.data().end() - 8, fresh.data().begin()));
    EXPECT_EQ(after.data(), buffers.data());
}

TEST_F(MoveTest, EraseAppliesThePendingStartCorrection)
{
    ResetComboDisplay();
    COMBO_SUMMARY* side = &SideComboSummary(b.P(0));
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true);
    ASSERT_NE(e, nullptr);
    // The effect carries a correction that has not been applied yet. Erasing it must pass the 60
    // on to the combo summary of its owner's side and not lose it.
    e->startCorrectTiming = {-2, 60};
    chara::Erase(*e);
    EXPECT_EQ(side->rate, 60);
    EXPECT_EQ(side->rateValue, 60);
    ResetComboDisplay();
}

TEST_F(MoveTest, DamageExtensionFrameKeepsMarkedChildren)
{
    PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(0), b.data.get(), 4, true);
    ASSERT_NE(e, nullptr);
    CJudraState& st = *b.data->patterns[4]->frames[0]->state;
    // A bound parent (its bound-flag byte set by a binding hit) keeps them as a frame of damage
    // extension does.
    const struct { uint32_t frameFlags; uint8_t bound; uint32_t procFlags; bool kept; } cases[] = {
        {1u << 30, 0, kProcFlagUnEraseDamageEx, true},
        {1u << 30, 0, 0, false},
        {0, 0, kProcFlagUnEraseDamageEx, false},
        {0, 1, kProcFlagUnEraseDamageEx, true},
        {0, 1, 0, false},
    };
    for (const auto& c : cases) {
        st.asf0 = c.frameFlags;
        e->boundFlag = c.bound;
        PL_EFFECT* child = battletest::SpawnEffect(b.world, *e, b.data.get(), 4, true);
        ASSERT_NE(child, nullptr);
        AddChild(*e, *child);
        child->objectFlags |= kObjFlagEraseParentPatChange;
        child->processFlags |= c.procFlags;
        EraseChildren(*e, kObjFlagEraseParentPatChange, 0);
        EXPECT_EQ(child->inUse != 0, c.kept) << c.frameFlags << " " << int(c.bound) << " " << c.procFlags;
        // Removes a surviving child so that the next case starts with none left over.
        if (child->inUse) chara::Erase(*child);
    }
    st.asf0 = 0;
    e->boundFlag = 0;
}

// Two fighters walk into each other, stop at their push boxes, and the camera holds both.
std::vector<uint8_t> RunWalkScenario(const CJudraData* data, int frames)
{
    battletest::SyntheticBattle b;
    // Both runs use one data set: state images name it by its process-wide id.
    for (int slot = 0; slot < 2; ++slot) {
        b.P(slot).player.data = b.P(slot).patternTable = data;
        chara::ChangePattern(b.P(slot), 0, 0);
    }
    GetBattleCamera().Reset();
    PositionBuffers().Reset();
    // Both start beyond the screen edges and 230000 apart, more than the greatest fighter
    // distance, so the run also passes through the limits. Closing at 1600 a frame, even that gap
    // shrinks to 2560 in about 143 of the 240 frames.
    b.P(0).posX = -120000;
    b.P(1).posX = 110000;
    for (int f = 0; f < frames; ++f) {
        // The walking speeds are written again every frame, so the fighters keep pressing against
        // each other after their push boxes meet.
        b.P(0).ownMotion.vx = 900;
        b.P(1).ownMotion.vx = -700;
        UpdateBattleCharacters();
        ResolvePushBoxes();
        UpdateBattleCamera(true);
    }
    EXPECT_EQ(b.P(1).posX - b.P(0).posX, 2560);  // push boxes touch
    EXPECT_LT(std::abs(b.P(0).posX) - 89600, 0);
    const WORLD_RECT view = GetBattleCamera().view.GetRect();
    EXPECT_LT(view.left, b.P(0).posX);
    EXPECT_GT(view.right, b.P(1).posX);
    std::vector<uint8_t> image = imagetest::BattleOwnImage(b.world);
    bytes::ByteWriter extra;
    // The camera and the position buffers are appended to the battle's own image, so a difference
    // in either also fails the comparison.
    GetBattleCamera().SaveState(extra);
    PositionBuffers().SaveState(extra);
    image.insert(image.end(), extra.data().begin(), extra.data().end());
    return image;
}

TEST(MoveScenario, FightersWalkIntoEachOtherAndTheRunRepeatsExactly)
{
    const CJudraDataPtr data = battletest::MakeStandardData();
    const std::vector<uint8_t> first = RunWalkScenario(data.get(), 240);
    const std::vector<uint8_t> second = RunWalkScenario(data.get(), 240);
    // Equal sizes are required first because the loop indexes both images by the length of the
    // first.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "byte " << i << " of " << first.size();
}

} // namespace
