/*
 * Runs the move-script functions as scripts do: each check evaluates a line of Squirrel text
 * against a synthetic battle, then compares the returned integer and the fields the call changed.
 * `MotionScripts` owns the battle and the VM, and a `CBtlStatusStack_Auto` names the object the
 * functions act on, so a call made before it shows the answer without an object. Most steps build
 * on the values left by the steps above them, so their order matters. Where two results are needed
 * at once they are packed into one integer, such as `a * 100 + b`, because `Call` hands back a
 * single number.
 */
#include "code/sqfunccpp/btlmvmotion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/sqfunccpp/cmdchecktable.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/btlfunc/gauge/pcgauge.h"

namespace {

using namespace battletest;

// A battle with the move-script tables registered in a VM of its own.
struct MotionScripts {
    // Declared before the VM, so the battle is built first and destroyed last, and outlives the
    // scripts that reach into it.
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    MotionScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    // Assigns the expression to the root-table slot `Result` and reads that slot back as an
    // integer, with -999 as the fallback. The load is checked with EXPECT because the fatal ASSERT
    // macros can't be used in a function that returns a value; the expression text is added to the
    // failure message to show which call broke.
    int Call(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
};

// A facing of 0 reads as 1 in scripts and a facing of 1 reads as -1, so the script value works as
// a sign for x.
TEST(MoveMotionScripts, FacingTurnsOnceAndMirrorsTheHeldStick)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), 0);  // no current object
    // From here on the script functions act on `p`; the call above ran without an object and got
    // 0, which neither facing returns.
    CBtlStatusStack_Auto current(p);
    p.facing = p.requestedFacing = 1;
    p.input.SetDirection(4);  // back, for a left-facing fighter: held toward the right of the screen
    // A value other than 0, so that the turn's reset of the counter shows.
    p.framesSinceTurn = 40;
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), -1);
    // The turn changes facing and requested facing from 1 to 0 together, restarts the turn
    // counter, and mirrors the stick from 4 to 6, so the direction held relative to the fighter
    // stays the same.
    s.Call("BMvTbl.SetMuki(_Direction_Reverse)");
    EXPECT_EQ(std::tuple(p.facing, p.requestedFacing, p.framesSinceTurn), std::tuple(uint8_t(0), uint8_t(0), uint8_t(0)));
    EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u);
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), 1);
    EXPECT_EQ(p.positionBufferWord, 1) << "the facing-change mark for the push ranking";
    // Facing right again: no change, nothing mirrored.
    s.Call("BMvTbl.SetMuki(_Direction_Right)");
    // A second mirroring would have brought the stick back to 4.
    EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u);
    // `CheckFurimuki` answers 1 while the requested facing (1) differs from the actual one (0).
    // The automatic direction then takes over the requested facing, after which the two agree and
    // the answer is 0.
    p.requestedFacing = 1;
    EXPECT_EQ(s.Call("BMvTbl.CheckFurimuki()"), 1);
    s.Call("BMvTbl.SetMuki(_Direction_Auto)");
    EXPECT_EQ(p.facing, 1);
    EXPECT_EQ(s.Call("BMvTbl.CheckFurimuki()"), 0);
}

// The screen position goes through the battle camera; the position buffer answers the player's
// rank; the start position runs the registered routine.
TEST(MoveMotionScripts, ScreenPositionBufferAndStartPosition)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(1);
    CBtlStatusStack_Auto current(p);
    p.posX = 300 * 128;
    p.posY = -50 * 128;
    // The expected values come from the same camera the script function uses, so the test doesn't
    // depend on the camera's placement or zoom.
    const auto [sx, sy] = s.battle.world.camera.WorldToScreen(chara::WorldX(p), chara::WorldY(p));
    EXPECT_EQ(s.Call("BMvTbl.GetScreenPosition().x"), sx);
    EXPECT_EQ(s.Call("BMvTbl.GetScreenPosition().y"), sy);

    // The first index is the row the script asks for and the second is the player, here 1. The two
    // rows hold different values so that a mix-up would show.
    s.battle.world.positionBuffers.rank[0][1] = 0;
    s.battle.world.positionBuffers.rank[1][1] = 7;
    EXPECT_EQ(s.Call("BMvTbl.GetPositionBuffer(0)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.GetPositionBuffer(1)"), 7);
    EXPECT_EQ(s.Call("BMvTbl.GetPositionBuffer(2)"), 0) << "no third row";

    // With no routine the call still answers, with the object's present world x.
    SetStartPositionRoutine(nullptr);
    EXPECT_EQ(s.Call("BMvTbl.MoveStartPosition()"), chara::WorldX(p)) << "no routine: the object stays";
    // A lambda without captures converts to the plain function pointer the registration takes; it
    // must stay without captures.
    SetStartPositionRoutine([](CHARA_DATA& o) {
        o.posX = 320 * 128;
        return chara::WorldX(o);
    });
    EXPECT_EQ(s.Call("BMvTbl.MoveStartPosition()"), 320 * 128);
    EXPECT_EQ(p.posX, 320 * 128);
    // The routine is registered outside the battle object, so it would stay in place for later
    // tests in the same process if it weren't removed here.
    SetStartPositionRoutine(nullptr);
}

// Checks which motion records a flag selects, when x is mirrored for the facing, and that
// components missing from the table keep their values.
TEST(MoveMotionScripts, VectorsSelectMirrorAndKeepTheInitialSpeed)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    p.facing = 0;
    // The keep flag alone writes the second decay record and leaves the object's own motion at 0;
    // it has to be joined with the normal flag, as in the next call, to write both.
    s.Call("BMvTbl.SetVector({ x = 500, flags = _Vector_Keep })");
    EXPECT_EQ(p.decayMotion[1].vx, 500);
    EXPECT_EQ(p.ownMotion.vx, 0);
    s.Call("BMvTbl.SetVector({ x = 700, flags = _Vector_Keep | _Vector_Normal })");
    EXPECT_EQ(std::pair(p.decayMotion[1].vx, p.ownMotion.vx), std::pair(700, 700));
    // Facing left: the given x is mirrored and becomes the initial speed; y is left alone.
    p.ownMotion = {};
    // A marker value: the next call gives no y, so -33 has to survive it.
    p.ownMotion.vy = -33;
    p.facing = 1;
    // Without flags the own motion is written. Facing left turns x 500 into -500, for both the
    // speed and `curX`, and the acceleration 10 into -10.
    s.Call("BMvTbl.SetVector({ x = 500, addx = 10 })");
    EXPECT_EQ(std::tuple(p.ownMotion.vx, p.ownMotion.curX, p.ownMotion.ax, p.ownMotion.vy), std::tuple(-500, -500, -10, -33));
    // Reading mirrors back, so a left-facing object's stored -500 returns as the 500 the script
    // gave; "nomuki" skips the mirroring and returns the stored number.
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = 0 }).x"), 500);
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = [\"nomuki\"] }).x"), -500);
    // Names select too; "add" adds; a slot holding the not-given value is absent.
    s.Call("BMvTbl.SetVector({ x = 5, y = -7654321, flags = [\"add\", \"nomuki\", \"vec_Bound\", 3] })");
    // The x is added unmirrored, 0 + 5 = 5, although the object faces left. The y of -7654321
    // counts as not given, so the vertical speed stays 0.
    EXPECT_EQ(std::pair(p.knockMotion.vx, p.knockMotion.vy), std::pair(5, 0));
    // An argument that isn't a table is refused with 0 and raises no script error.
    EXPECT_EQ(s.Call("BMvTbl.SetVector(5)"), 0);
    // Flag bits reach the same record as the names used in the setter above.
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = _Vector_Bound | _VecFlag_NoMuki }).x"), 5);
    // Giving x clears both the horizontal speed and its acceleration; y isn't in the table, so the
    // -33 from above is still there.
    s.Call("BMvTbl.ClearTriVector({ x = 0 })");
    EXPECT_EQ(std::tuple(p.ownMotion.vx, p.ownMotion.ax, p.ownMotion.vy), std::tuple(0, 0, -33));
}

// Checks scaling, adding and mirroring of positions, the wrap of angles into one turn of 10000,
// and that a scale component left out keeps its value.
TEST(MoveMotionScripts, PositionAngleAndScale)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    p.baseX = 1000;
    p.posX = 200;
    p.posY = -50;
    // The two flags together scale x by 128 and add it to the old position: 200 + 10 * 128 = 1480.
    // No y is given, so it stays -50.
    EXPECT_EQ(s.Call("BMvTbl.SetPosition({ x = 10, flags = 2 | 8 })"), 1);
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(200 + 1280, -50));
    // The getter returns the base plus the offset, 1000 + 1480 = 2480, while the setters above and
    // below are checked against the offset alone.
    EXPECT_EQ(s.Call("BMvTbl.GetPosition({}).x"), 1000 + 1480);
    p.facing = 1;
    // Here x replaces the old offset without scaling, and the left facing mirrors it from 30 to
    // -30; y isn't mirrored.
    s.Call("BMvTbl.SetPosition({ x = 30, y = 4, flags = _Position_ChangeMuki })");
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(-30, 4));
    // A default-built position object counts as giving both components, each 0, unlike a table,
    // where a missing slot leaves the component alone.
    s.Call("BMvTbl.SetPosition(BMvTbl.CCharaPosition())");
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(0, 0));
    EXPECT_EQ(s.Call("BMvTbl.SetPosition(\"x\")"), 0);
    EXPECT_EQ(s.Call("BMvTbl.SetPosition({ x = 1, flags = _Position_CaptureChara })"), 0);  // holds nothing
    EXPECT_EQ(s.Call("BMvTbl.GetPosition({ flags = 1 }).x"), 0);

    // The cases run in order on one object. -2500 wraps to 7500 and 25000 to 5000; the last case
    // adds to the angle left by the one before it, 7500 + 4000 = 11500, which wraps to 1500, so it
    // can't be moved.
    for (const auto& [args, angle] : {std::pair("{ angle = -2500 }", 7500), std::pair("{ angle = 25000 }", 5000),
                                      std::pair("{ angle_float = 1.5 }", 7500), std::pair("{ angle = 4000, flags = 1 }", 1500)}) {
        EXPECT_EQ(s.Call(std::string("BMvTbl.SetAngle(") + args + ")"), 1) << args;
        EXPECT_EQ(s.Call("BMvTbl.GetAngle()"), angle) << args;
    }
    s.Call("BMvTbl.SetScale({ x = 5000 })");
    // Packs both components into one number; y wasn't given and remains 10000.
    EXPECT_EQ(s.Call("BMvTbl.GetScale().x * 100000 + BMvTbl.GetScale().y"), 5000 * 100000 + 10000);
}

}  // namespace

namespace {

// Each timed setter fills an override record with a value and a number of frames. With 0x80 in
// `flag`, a record that still has frames left keeps its value and its time.
TEST(MoveFlagScripts, TimedSettersKeepRunningValuesUnderTheKeepFlag)
{
    MotionScripts s;
    EXPECT_EQ(s.Call("BMvTbl.SetSuperArmorFlag({ val = 1, time = 30 })"), 0);  // no current object
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    CHARA_OVERRIDES& v = p.overrides;
    EXPECT_EQ(s.Call("BMvTbl.SetSuperArmorFlag({ val = 1, time = 30 })"), 1);
    v.superArmour.frames = 12;  // 18 frames later
    // The record still has 12 frames, so neither the 0 nor the 10 frames are taken.
    s.Call("BMvTbl.SetSuperArmorFlag({ val = 0, time = 10, flag = 0x80 })");
    EXPECT_EQ(std::tuple(v.superArmour.value, v.superArmour.frames), std::tuple(uint8_t(1), 12));
    EXPECT_EQ(s.Call("BMvTbl.GetSuperArmorFlag()"), 1);
    v.superArmour.frames = 0;  // expired: the same call now sets 0 for 10 frames
    s.Call("BMvTbl.SetSuperArmorFlag({ val = 0, time = 10, flag = 0x80 })");
    // The passed flag is stored in the record along with the value and the time.
    EXPECT_EQ(std::tuple(v.superArmour.value, v.superArmour.frames, v.superArmour.clearMask), std::tuple(uint8_t(0), 10, uint8_t(0x80)));

    // A running versus value under the keep flag takes only the new sub-kind.
    s.Call("BMvTbl.SetVsValue({ type = 1, val = 0x1ff, time = 20 })");
    s.Call("BMvTbl.SetVsValue({ type = 3, val = 5, time = 10, flag = 0x80 })");
    // The first call's 0x1ff was stored as 0xff. The second leaves that value and its 20 frames
    // alone, but replaces the sub-kind 1 with 3.
    EXPECT_EQ(std::tuple(v.vsValue.value, v.vsValue.extra, v.vsValue.frames), std::tuple(0xffu, 3u, 20));

    // The extended moveable setter fills two records; the plain one clears the extension.
    s.Call("BMvTbl.SetMoveableFlagEx({ move = 0, timeA = 4, timeB = 6 })");
    // The first record holds the given value 0 for 4 frames. The second holds the opposite value 1
    // for 4 + 6 = 10 frames, so it outlasts the first by `timeB`.
    EXPECT_EQ(std::tuple(v.moveable1.value, v.moveable1.frames, v.moveable2.value, v.moveable2.frames),
              std::tuple(uint8_t(0), 4, uint8_t(1), 10));
    // Without a `move` entry the value becomes 255, and the second record's time drops from 10 to
    // 0.
    s.Call("BMvTbl.SetMoveableFlag({ time = 3 })");
    EXPECT_EQ(std::tuple(v.moveable1.value, v.moveable2.frames), std::tuple(uint8_t(255), 0));

    // The cancel override packs the two cancel bytes; the catch flags are stored even when kept.
    s.Call("BMvTbl.SetAsStatusFlag({ normal = _CancelFlag_Hit, time = 5 })");
    EXPECT_EQ(v.status.value, uint16_t(0xff01));
    s.Call("BMvTbl.SetAtkCatchFlag({ judra = 2, catch_flags = 7, time = 9 })");
    // The running record keeps box 2 rather than 5, but the catch flags change from 7 to 8 and the
    // success flags become 1.
    s.Call("BMvTbl.SetAtkCatchFlag({ judra = 5, catch_flags = 8, success_flags = 1, time = 9, flag = 0x80 })");
    EXPECT_EQ(std::tuple(v.catchRequest.boxIndex, v.catchRequest.catchFlags, v.catchRequest.successFlags),
              std::tuple(int16_t(2), 8u, 1u));
    // Box 2 gives the tens and the success flag the ones: 2 * 10 + 1 = 21.
    EXPECT_EQ(s.Call("BMvTbl.GetAtkCatchJudraPos(0) * 10 + BMvTbl.GetAtkCatchIsDone(0)"), 21);
    EXPECT_EQ(s.Call("BMvTbl.IsExistAtkCatchRect(0)"), 0) << "the frame has no catch box 2";
    s.Call("BMvTbl.SetCounterHitFlag({ val = 2, time = 3 })");
    // The byte keeps the given 2, while the getter reduces it to a yes or no.
    EXPECT_EQ(std::pair(p.counterHitByte, s.Call("BMvTbl.GetCounterHitFlag()")), std::pair(uint8_t(2), 1));
}

// The two filter records are addressed by index 0 and 1. The keep flag protects the bits of a
// running record from being erased or replaced, but bits can still be added.
TEST(MoveFlagScripts, HitCheckFlagRecords)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    EXPECT_EQ(s.Call("BMvTbl.SetHitCheckFlag({ type = 0, val = 3, time = 10, flag = 0x80 })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.EraseHitCheckFlag(0, 1)"), 3);  // protected
    // 3 | 8 = 11: the result is the new value of the record, not the bits passed in.
    EXPECT_EQ(s.Call("BMvTbl.AddHitCheckFlag(0, 8)"), 11);
    s.Call("BMvTbl.SetHitCheckFlag({ type = 0, val = 3, time = 10, flag = 0x80 })");  // still running: kept
    EXPECT_EQ(p.overrides.hitFilter1.value, 11u);
    // An expired record: addval alone, time 0, which reads as 0.
    EXPECT_EQ(s.Call("BMvTbl.SetHitCheckFlag({ type = 1, addval = 4 })"), 1);
    // The stored value is 4, yet the getter answers 0, because a record without time left counts
    // as inactive.
    EXPECT_EQ(std::pair(p.overrides.hitFilter2.value, s.Call("BMvTbl.GetHitCheckFlag(1)")), std::pair(4u, 0));
    s.Call("BMvTbl.SetHitCheckFlag({ type = 1, val = 6, time = 2 })");
    // This record was set without the keep flag, so bit 2 can be erased: 6 without 2 is 4.
    EXPECT_EQ(s.Call("BMvTbl.EraseHitCheckFlag(1, 2)"), 4);
    // Indexes other than 0 and 1 read 0 and change nothing.
    for (const char* call : {"BMvTbl.GetHitCheckFlag(2)", "BMvTbl.AddHitCheckFlag(-1, 1)", "BMvTbl.EraseHitCheckFlag(7, 1)",
                             "BMvTbl.SetHitCheckFlag({ type = 2, val = 1, time = 5 })"}) {
        EXPECT_EQ(s.Call(call), 0) << call;
    }
    // Both records still hold the values from before the rejected calls.
    EXPECT_EQ(std::pair(p.overrides.hitFilter1.value, p.overrides.hitFilter2.value), std::pair(11u, 4u));
}

}  // namespace

namespace {

// Checks the index limits of the two script stores, then the counters that work just while the
// object is bounding.
TEST(MoveValueScripts, StoresAreBoundsCheckedAndCountersFollowTheBoundState)
{
    MotionScripts s;
    EXPECT_EQ(s.Call("BMvTbl.GetHoseiMinValue()"), 100);  // no object
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    s.Call("BMvTbl.SetLP(3, 7)");
    // The stores of `AddLPEx` lie one after another in blocks of ten: block 1, slot 9 is element 1
    // * 10 + 9 = 19. `AddLP` works on the first block, 7 + 1 = 8.
    EXPECT_EQ(s.Call("BMvTbl.AddLPEx(1, 9, 5) * 100 + BMvTbl.AddLP(3, 1)"), 5 * 100 + 8);
    EXPECT_EQ(std::pair(p.patternVariables[3], p.patternVariables[19]), std::pair(8, 5));
    // 63 is the last valid slot; 64 is refused further down.
    s.Call("BMvTbl.SetSP(63, 4)");
    EXPECT_EQ(p.valueTable[63], 4);
    // Outside the stores: 0, nothing written.
    const auto lp = p.patternVariables;
    const auto sp = p.valueTable;
    for (const char* call : {"BMvTbl.AddLP(10, 1)", "BMvTbl.GetLP(-1)", "BMvTbl.AddLPEx(2, 0, 1)", "BMvTbl.AddLPEx(0, 10, 1)",
                             "BMvTbl.AddSP(64, 1)", "BMvTbl.GetSP(-1)"}) {
        EXPECT_EQ(s.Call(call), 0) << call;
    }
    s.Call("BMvTbl.SetLPEx(1, 10, 9)");
    s.Call("BMvTbl.SetSP(64, 9)");
    EXPECT_EQ(p.patternVariables, lp);
    EXPECT_EQ(p.valueTable, sp);

    // Wall count only while bounding (0 always); the bound correction likewise.
    EXPECT_EQ(s.Call("BMvTbl.SetWallCount(2)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.BoundCorrect_Calc({ num = 5 })"), 0);
    // A vector state other than 0 is what makes the object count as bounding.
    p.knockState.words[kBoundWordVectorState] = 1;
    EXPECT_EQ(s.Call("BMvTbl.SetWallCount(2)"), 2);
    // A negative count changes nothing and so serves to read the present one.
    EXPECT_EQ(s.Call("BMvTbl.SetWallCount(-1)"), 2);
    EXPECT_EQ(s.Call("BMvTbl.BoundCorrect_Calc({ num = 5 })"), 5);
    // 5 - 50 would be -45, but the correction is held at 1 or more. The -10000 in the next call is
    // a special value that brings it to 0.
    EXPECT_EQ(s.Call("BMvTbl.BoundCorrect_Calc({ num = -50 })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.BoundCorrect_Calc({ num = -10000 })"), 0);
    EXPECT_EQ(s.Call("BMvTbl.BoundCorrect_Calc(3)"), 0);
    s.Call("BMvTbl.SetHoseiMinValue(300)");
    // 300 is capped at 255. Storing 0 below makes the getter fall back to 100, the same answer as
    // without an object.
    EXPECT_EQ(s.Call("BMvTbl.GetHoseiMinValue()"), 255);
    s.Call("BMvTbl.SetHoseiMinValue(0)");
    EXPECT_EQ(s.Call("BMvTbl.GetHoseiMinValue()"), 100);
}

// The first half works on the fighter; the second makes its effect current, to show a hit stop
// passed on through the link.
TEST(MoveValueScripts, HitStopSharingAndVirtualGuardTime)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    PL_EFFECT* e = SpawnEffect(s.battle.world, p, s.battle.data.get(), 4, false);
    // Fatal on failure, since the pointer is dereferenced below.
    ASSERT_NE(e, nullptr);
    {
        // The block limits how long the fighter is the current object; the effect takes that place
        // after it.
        CBtlStatusStack_Auto current(p);
        p.hitStop = 3;
        p.hitStopDelay = 2;
        // 3 - 5 is held at 0, and the pending delay of 2 is cleared as well.
        s.Call("BMvTbl.SetHitStop(-5, _ValAdd)");
        EXPECT_EQ(std::pair(p.hitStop, p.hitStopDelay), std::pair(int16_t(0), int16_t(0)));
        // The time is kept in a byte, so 300 becomes 300 - 256 = 44. The -1 in the next call
        // changes nothing and reads it back.
        EXPECT_EQ(s.Call("BMvTbl.VGuard_Time(300)"), 44);
        EXPECT_EQ(s.Call("BMvTbl.VGuard_Time(-1)"), 44);
        p.cancelSnapshot = {10, 11, 12, 13, 14, 15};
        // The argument isn't the position in the snapshot: 8 picks the fifth entry (14), 6 the
        // sixth (15) and 3 the first (10).
        EXPECT_EQ(s.Call("BMvTbl.GetMvCancel(8) * 100 + BMvTbl.GetMvCancel(6)"), 1415);
        EXPECT_EQ(s.Call("BMvTbl.GetMvCancel(3)"), 10);
        // Not 0, so that the reset by `AirSkill_Begin` can be seen.
        p.SkillWindowCounter() = 7;
        s.Call("BMvTbl.AirSkill_Begin()");
        EXPECT_EQ(std::pair(p.SkillWindowState(), p.SkillWindowCounter()), std::pair(1, 0));
        s.Call("BMvTbl.AirSkill_Check()");
        EXPECT_EQ(p.SkillWindowState(), 10);
    }
    // An effect sharing its hit stop writes its linked fighter's and clears its own.
    e->linked = p.id;
    e->hitStop = 9;
    e->overrides.partner = {2, 0, 0, 10};
    CBtlStatusStack_Auto current(*e);
    s.Call("BMvTbl.SetHitStop(6, _ValSet)");
    EXPECT_EQ(std::pair(p.hitStop, e->hitStop), std::pair(int16_t(6), int16_t(0)));
    // The getter follows the same link: the effect's own hit stop is 0 by now, but the fighter's 6
    // is returned.
    EXPECT_EQ(s.Call("BMvTbl.GetHitStop()"), 6);
}

}  // namespace

namespace {

// The four words accept indexes 0 to 3, and the gauge type decides whether the fighter owns a
// gauge object.
TEST(MoveValueScripts, PpWordsAndTheExtraGauge)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BMvTbl.PcGauge_Set({ type = 2 })"), 0) << "no current object";
    CBtlStatusStack_Auto current(p);
    s.Call("BMvTbl.SetPP(0, 3)");
    EXPECT_EQ(s.Call("BMvTbl.AddPP(2, 30)"), 30);
    EXPECT_EQ(s.Call("BMvTbl.GetPP(0)"), 3);
    EXPECT_EQ(s.Call("BMvTbl.AddPP(4, 1)"), 0) << "only four words";
    EXPECT_EQ(s.Call("BMvTbl.GetPP(-1)"), 0);
    // Comparing the whole array also shows that the two out-of-range calls wrote nothing.
    EXPECT_EQ(p.pp, (std::array<int32_t, 4>{3, 0, 30, 0}));

    EXPECT_EQ(s.Call("BMvTbl.PcGauge_Set({ type = 2 })"), 1);
    ASSERT_NE(p.extraGauge, nullptr);
    EXPECT_EQ(p.extraGauge->GetType(), 2);
    p.extraGauge->Update();
    // After the update the gauge's count equals the 3 stored in word 0 above. The cast relies on
    // the type check made before it.
    EXPECT_EQ(static_cast<CBtlPCGauge_Quorrin&>(*p.extraGauge).spentPips, 3);
    EXPECT_EQ(s.Call("BMvTbl.PcGauge_Set({ type = 1 })"), 1);
    // Type 1 is accepted, hence the result 1, but it removes the gauge object.
    EXPECT_EQ(p.extraGauge, nullptr);
}

}  // namespace
TEST(MoveValueScripts, SideValuesComboLimitsAirCountersAndComboValues)
{
    MotionScripts s;
    // The `BCMDTbl` checks used below live in a table that needs its own registration.
    RegisterCommandCheckTables(s.squirrel.GetVM());
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    s.Call("BMvTbl.SetPP(2, 40)");
    EXPECT_EQ(s.Call("BMvTbl.AddPP(2, 2)"), 42);
    EXPECT_EQ(p.pp[2], 42);

    // Combo limits: a cleared set forgets the last bit.
    s.Call("BMvTbl.SetComboLimit(5)");
    // Limit 5 is bit 5 of the first word; the index remembers the last bit set.
    EXPECT_EQ(p.comboLimitSet[0], 1u << 5);
    EXPECT_EQ(p.comboLimitIndex, 5);
    s.Call("BMvTbl.SetComboLimit(1024)");  // outside the 1024 bits: nothing
    EXPECT_EQ(p.comboLimitIndex, 5);
    s.Call("BMvTbl.ClearComboLimit(-1)");
    EXPECT_EQ(p.comboLimitSet[0], 0u);
    EXPECT_EQ(p.comboLimitIndex, -1);

    // Air counters count only in the air; counter 19 is the air-jump permission.
    EXPECT_EQ(s.Call("BMvTbl.AddAirJumpCount(1)"), 0);
    // Overrides the position status to airborne for 30 frames; the same call that gave 0 just
    // above now counts.
    p.overrides.posStatus = {1, 0, 0, 30};
    EXPECT_EQ(s.Call("BMvTbl.AddAirJumpCount(1)"), 1);
    EXPECT_EQ(s.Call("BMvTbl.AddAirCount(3, -5)"), 0);
    // The counter is held between 0 and 255, so -5 gave 0 and 300 gives 255.
    EXPECT_EQ(s.Call("BMvTbl.AddAirCount(3, 300)"), 255);
    // Results can't go below 0, so a sum of 0 means each of the three refused indexes returned 0.
    EXPECT_EQ(s.Call("BMvTbl.AddAirCount(18, 1) + BMvTbl.AddAirCount(-1, 1) + BMvTbl.AddAirCount(20, 1)"), 0);
    EXPECT_EQ(p.perMoveFlags[18], 0);
    s.Call("BMvTbl.SetAirJumpOK(0)");
    EXPECT_EQ(s.Call("BMvTbl.AddAirCount(19, 0)"), 0);
    // Without the permission even a limit of 2 fails. With it, the one jump counted above is below
    // 2 but not below 1, which gives 1 * 10 + 0.
    EXPECT_EQ(s.Call("BCMDTbl.CheckAirJump(2)"), 0);
    s.Call("BMvTbl.SetAirJumpOK(1)");
    EXPECT_EQ(s.Call("BCMDTbl.CheckAirJump(2) * 10 + BCMDTbl.CheckAirJump(1)"), 10);

    // Combo values of the side: inactive reads 0 and 100; the point keeps to 1..100.
    COMBO_SUMMARY& combo = SideComboSummary(p);
    combo.Init();
    // The count 0 fills the thousands and the rate 100 the rest; selector 9 below is unknown and
    // answers -1.
    EXPECT_EQ(s.Call("BMvTbl.GetComboInfo(0) * 1000 + BMvTbl.GetComboInfo(4)"), 100);
    EXPECT_EQ(s.Call("BMvTbl.GetComboInfo(9)"), -1);
    // The stored point drops to its lower limit of 1, but an inactive combo is still reported as
    // 100.
    EXPECT_EQ(s.Call("BMvTbl.ComboPoint_Calc({ num = -10000 })"), 100);
    EXPECT_EQ(combo.rate2, 1);
    // Two hits make the combo active, so the following reads give stored values: 100 - 60 = 40,
    // then 40 + 500 capped at 100.
    s.Call("BMvTbl.AddComboCount(2)");
    EXPECT_EQ(s.Call("BMvTbl.GetComboInfo(0)"), 2);
    EXPECT_EQ(s.Call("BMvTbl.ComboPoint_Calc({ num = -60 })"), 40);  // a new combo starts at 100
    EXPECT_EQ(s.Call("BMvTbl.ComboPoint_Calc({ num = 500 })"), 100);
    // The rate steps down when the step counter reaches the character's threshold.
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.definition->gainComboPercent = 50;
    p.definition->gainComboThreshold = 2;
    s.Call("BMvTbl.SetComboRateValue(80)");
    // The first step stays below the threshold of 2, so the reported rate is still 100. The second
    // reaches it and applies 50 percent to 80, which gives 40.
    s.Call("BMvTbl.AddComboRate()");
    EXPECT_EQ(s.Call("BMvTbl.GetComboInfo(3)"), 100);
    s.Call("BMvTbl.AddComboRate()");
    EXPECT_EQ(s.Call("BMvTbl.GetComboInfo(3)"), 40);
    EXPECT_EQ(combo.rateValue, 40);

    // Recovery flags are read only for a computer-controlled root.
    s.Call("BMvTbl.SetRecoverMvFlags(6)");
    EXPECT_EQ(s.Call("BMvTbl.GetRecoverMvFlags()"), 0);
    // The flags were stored by the earlier call; a control byte other than 0 merely makes them
    // readable.
    p.controlByte = 1;
    EXPECT_EQ(s.Call("BMvTbl.GetRecoverMvFlags()"), 6);
    p.SetComInput({3, 4});
    EXPECT_EQ(s.Call("BMvTbl.GetRecoverStatus().Type * 10 + BMvTbl.GetRecoverStatus().Stick"), 34);
}

// Checks the operation codes for get, set, add and clear, and the different answers to a bad slot
// (-1) and a bad argument (0).
TEST(MoveValueScripts, JumpParametersSuperModeAndLimit)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BMvTbl.TobiParam_Func({ slot = 2, type = _ValGet })"), 0);  // no object
    CBtlStatusStack_Auto current(p);
    struct Case {
        const char* call;
        int result, param;
    };
    // The rows run in order and share slot 2, and `param` is that slot's content after the call.
    // 20 - 50 is held at 0, then 0 + 7 = 7, which has to survive the three refused calls before it
    // is cleared.
    const Case cases[] = {
        {"BMvTbl.TobiParam_Func({ slot = 2, type = _ValSet, val = 20 })", 1, 20},
        {"BMvTbl.TobiParam_Func({ slot = 2, type = _ValAdd, val = -50 })", 1, 0},
        {"BMvTbl.TobiParam_Func({ slot = 2, type = _ValAdd, val = 7 })", 1, 7},
        {"BMvTbl.TobiParam_Func({ slot = 2, type = _ValGet })", 7, 7},
        {"BMvTbl.TobiParam_Func({ slot = 10, type = _ValSet, val = 3 })", -1, 7},
        {"BMvTbl.TobiParam_Func({ type = _ValSet, val = 3 })", -1, 7},
        {"BMvTbl.TobiParam_Func(4)", 0, 7},
        {"BMvTbl.TobiParam_Func({ slot = 2, type = _ValClear })", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Call(c.call), c.result) << c.call;
        EXPECT_EQ(p.scriptWords.jumpParams[2], c.param) << c.call;
    }
    // Setting needs an explicit slot, while the get and add calls below are accepted without one.
    EXPECT_EQ(s.Call("BMvTbl.TobiParamEndFlag_Func({ type = _ValSet, val = 1 })"), -1);
    EXPECT_EQ(s.Call("BMvTbl.TobiParamEndFlag_Func({ slot = 0, type = _ValSet, val = 1 })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.TobiParamEndFlag_Func({ type = _ValGet })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.TobiParamEndFlag_Func({ type = _ValAdd })"), 1);
    // A negative mode is stored as 0.
    s.Call("BMvTbl.SetEmpyricSunderMode(-5)");
    EXPECT_EQ(s.Call("BMvTbl.GetEmpyricSunderMode()"), 0);
    s.Call("BMvTbl.SetEmpyricSunderMode(30)");
    EXPECT_EQ(s.Call("BMvTbl.GetEmpyricSunderMode()"), 30);
    EXPECT_EQ(s.Call("BMvTbl.SetKxtLimit(9)"), 1);
    EXPECT_EQ(p.scriptWords.limitValue, 9);
}
