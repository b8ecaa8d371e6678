#include "code/sqfunccpp/btlmvmotion.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "code/btlfunc/battlefixture.h"
#include "code/btlfunc/btlstatusstack.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

using namespace battletest;

// A battle with the move-script tables registered in a VM of its own.
struct MotionScripts {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    MotionScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    int Call(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
};

TEST(MoveMotionScripts, FacingTurnsOnceAndMirrorsTheHeldStick)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), 0);  // no current object
    CBtlStatusStack_Auto current(p);
    p.facing = p.requestedFacing = 1;
    p.input.SetDirection(4);  // back, for a left-facing fighter: held toward the right of the screen
    p.framesSinceTurn = 40;
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), -1);
    s.Call("BMvTbl.SetMuki(_Direction_Reverse)");
    EXPECT_EQ(std::tuple(p.facing, p.requestedFacing, p.framesSinceTurn), std::tuple(uint8_t(0), uint8_t(0), uint8_t(0)));
    EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u);
    EXPECT_EQ(s.Call("BMvTbl.GetMuki()"), 1);
    // Facing right again: no change, nothing mirrored.
    s.Call("BMvTbl.SetMuki(_Direction_Right)");
    EXPECT_EQ(CHARA_INPUT::Direction(p.input.current), 6u);
    p.requestedFacing = 1;
    EXPECT_EQ(s.Call("BMvTbl.CheckFurimuki()"), 1);
    s.Call("BMvTbl.SetMuki(_Direction_Auto)");
    EXPECT_EQ(p.facing, 1);
    EXPECT_EQ(s.Call("BMvTbl.CheckFurimuki()"), 0);
}

TEST(MoveMotionScripts, VectorsSelectMirrorAndKeepTheInitialSpeed)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    p.facing = 0;
    s.Call("BMvTbl.SetVector({ x = 500, flags = _Vector_Keep })");
    EXPECT_EQ(p.decayMotion[1].vx, 500);
    EXPECT_EQ(p.ownMotion.vx, 0);
    s.Call("BMvTbl.SetVector({ x = 700, flags = _Vector_Keep | _Vector_Normal })");
    EXPECT_EQ(std::pair(p.decayMotion[1].vx, p.ownMotion.vx), std::pair(700, 700));
    // Facing left: the given x is mirrored and becomes the initial speed; y is left alone.
    p.ownMotion = {};
    p.ownMotion.vy = -33;
    p.facing = 1;
    s.Call("BMvTbl.SetVector({ x = 500, addx = 10 })");
    EXPECT_EQ(std::tuple(p.ownMotion.vx, p.ownMotion.curX, p.ownMotion.ax, p.ownMotion.vy), std::tuple(-500, -500, -10, -33));
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = 0 }).x"), 500);
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = [\"nomuki\"] }).x"), -500);
    // Names select too; "add" adds; a slot holding the not-given value is absent.
    s.Call("BMvTbl.SetVector({ x = 5, y = -7654321, flags = [\"add\", \"nomuki\", \"vec_Bound\", 3] })");
    EXPECT_EQ(std::pair(p.knockMotion.vx, p.knockMotion.vy), std::pair(5, 0));
    EXPECT_EQ(s.Call("BMvTbl.SetVector(5)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.GetVector({ flags = _Vector_Bound | _VecFlag_NoMuki }).x"), 5);
    s.Call("BMvTbl.ClearTriVector({ x = 0 })");
    EXPECT_EQ(std::tuple(p.ownMotion.vx, p.ownMotion.ax, p.ownMotion.vy), std::tuple(0, 0, -33));
}

TEST(MoveMotionScripts, PositionAngleAndScale)
{
    MotionScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    p.baseX = 1000;
    p.posX = 200;
    p.posY = -50;
    EXPECT_EQ(s.Call("BMvTbl.SetPosition({ x = 10, flags = 2 | 8 })"), 1);
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(200 + 1280, -50));
    EXPECT_EQ(s.Call("BMvTbl.GetPosition({}).x"), 1000 + 1480);
    p.facing = 1;
    s.Call("BMvTbl.SetPosition({ x = 30, y = 4, flags = _Position_ChangeMuki })");
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(-30, 4));
    s.Call("BMvTbl.SetPosition(BMvTbl.CCharaPosition())");
    EXPECT_EQ(std::pair(p.posX, p.posY), std::pair(0, 0));
    EXPECT_EQ(s.Call("BMvTbl.SetPosition(\"x\")"), 0);
    EXPECT_EQ(s.Call("BMvTbl.SetPosition({ x = 1, flags = _Position_CaptureChara })"), 0);  // holds nothing
    EXPECT_EQ(s.Call("BMvTbl.GetPosition({ flags = 1 }).x"), 0);

    for (const auto& [args, angle] : {std::pair("{ angle = -2500 }", 7500), std::pair("{ angle = 25000 }", 5000),
                                      std::pair("{ angle_float = 1.5 }", 7500), std::pair("{ angle = 4000, flags = 1 }", 1500)}) {
        EXPECT_EQ(s.Call(std::string("BMvTbl.SetAngle(") + args + ")"), 1) << args;
        EXPECT_EQ(s.Call("BMvTbl.GetAngle()"), angle) << args;
    }
    s.Call("BMvTbl.SetScale({ x = 5000 })");
    EXPECT_EQ(s.Call("BMvTbl.GetScale().x * 100000 + BMvTbl.GetScale().y"), 5000 * 100000 + 10000);
}

}  // namespace
