/*
 * Runs Squirrel expressions against a synthetic battle and checks both what the script gets back
 * and what the call leaves on the player. Each test builds a HitScripts, puts player 0 on the
 * status stack with CBtlStatusStack_Auto so the move functions find a current object, writes
 * fields by hand and then calls through BMvTbl. The steps within a test share one battle, so
 * fields set early still hold later on unless a line resets them.
 */
#include "code/sqfunccpp/btlmvhit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

using namespace battletest;

// The battle is declared before the script machine, so it is built first and outlives it on
// destruction.
struct HitScripts {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    HitScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    // Stores the expression in the root slot Result and reads that slot as an integer, with -999
    // as the fallback. Callers that only want the side effect ignore the return value. EXPECT
    // rather than ASSERT lets a case table run on after a script fails, with the expression
    // printed.
    int Call(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
};

TEST(MoveHitScripts, HitStatusFromTheHitWord)
{
    HitScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    struct Case {
        uint32_t word;
        int type, pos, down, first, caught, moveable;
    };
    // Some bits change the meaning of others: 0x2 beside 0x1 gives type 2 rather than 3, 0x20
    // turns the position of 0x10 from 5 into 2, and 0x8000 turns the catch value of 0x4000 from 2
    // into 1. Other type bits add up, as in 1 | 4 | 0x10 = 21.
    const Case cases[] = {
        {0x0, 0, 0, 0, 0, 0, 0},
        {0x1, 1, 0, 0, 0, 0, 0},
        {0x2 | 0x1, 2, 0, 0, 0, 0, 0},
        {0x4 | 0x400, 1 | 4 | 0x10, 0, 0, 0, 0, 0},
        {0x400, 0, 0, 0, 0, 0, 0},  // the clash-flag bit only counts with a clash
        {0x80 | 0x10000 | 0x20000, 8 | 0x20 | 0x40, 0, 0, 0, 0, 0},
        {0x10, 0, 5, 0, 0, 0, 0},
        {0x10 | 0x20, 0, 2, 0, 0, 0, 0},
        {0x100 | 0x2000 | 0x1000, 0, 0, 1, 1, 0, 1},
        {0x8000 | 0x4000, 0, 0, 0, 0, 1, 0},
        {0x4000, 0, 0, 0, 0, 2, 0},
    };
    // Stays 3 for all rows, so the Count check shows that the count does not come from the word.
    p.contactKind = 3;
    for (const Case& c : cases) {
        p.contactFlags = c.word;
        const std::string h = "BMvTbl.GetMvHitStatus()";
        EXPECT_EQ(s.Call(h + ".Type"), c.type) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".PosState"), c.pos) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".IsDown()"), c.down) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".isFirstUpdate"), c.first) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".isCatchFlag"), c.caught) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".isMoveable"), c.moveable) << std::hex << c.word;
        EXPECT_EQ(s.Call(h + ".Count"), 3) << std::hex << c.word;
    }
    s.Call("BMvTbl.ClearHitStatus()");
    EXPECT_EQ(p.contactFlags, 0u);
    // The status kept at the last move change; SetMvHitStatus only passes its count to the hit stop.
    p.lastHitStatus = {2, 5, 1, 9, 0, 0, 1};
    // Type 2 and PosState 5 are packed as 2 * 10 + 5, so a single call checks both.
    EXPECT_EQ(s.Call("BMvTbl.GetMvHitStatusBF().Type * 10 + BMvTbl.GetMvHitStatusBF().PosState"), 25);
    p.hitStop = 4;
    s.Call("BMvTbl.SetMvHitStatus(BMvTbl.MvHitStatus())");
    EXPECT_EQ(p.hitStop, 4);
    // Call needs one expression after the assignment, so the statements sit in a function that is
    // invoked on the spot.
    s.Call("(function() { local h = BMvTbl.MvHitStatus(); h.Count = 12; h.Type = 2; BMvTbl.SetMvHitStatus(h); })()");
    EXPECT_EQ(p.hitStop, 12);
}

TEST(MoveHitScripts, DamageFlagWordNeedsItsBoundMark)
{
    HitScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    // The top bit is missing here, so adding 4 must answer 0 and leave the word at 3.
    p.overrides.flagWord = 0x3;
    EXPECT_EQ(s.Call("BMvTbl.DamageFlag_Func(4, _ValAdd)"), 0);
    EXPECT_EQ(p.overrides.flagWord, 0x3u);
    EXPECT_EQ(s.Call("BMvTbl.DamageFlag_IsBound()"), 0);
    struct Case {
        const char* call;
        int result;
        uint32_t word;
    };
    const int bound = int(0x80000000u);
    const Case cases[] = {
        {"BMvTbl.DamageFlag_Func(4, _ValAdd)", bound | 7, 0x80000007u},
        {"BMvTbl.DamageFlag_Func(2, _ValCheck)", 1, 0x80000003u},
        {"BMvTbl.DamageFlag_Func(8, _ValCheck)", 0, 0x80000003u},
        {"BMvTbl.DamageFlag_Func(1, _ValErase)", bound | 2, 0x80000002u},
        {"BMvTbl.DamageFlag_Func(16, _ValSet)", bound | 16, 0x80000010u},
        {"BMvTbl.DamageFlag_Func(0, _ValClear)", bound, 0x80000000u},
        {"BMvTbl.DamageFlag_Func(16, _ValGet)", bound | 3, 0x80000003u},
        {"BMvTbl.DamageFlag_Func(16, 99)", bound | 3, 0x80000003u},
    };
    for (const Case& c : cases) {
        // Every row starts again from the mark plus bits 1 and 2. Adding 4 gives 7, erasing 1
        // leaves 2, and setting 16 replaces the low bits but keeps the mark. The unknown operation
        // 99 answers like a plain get.
        p.overrides.flagWord = 0x80000003u;
        EXPECT_EQ(s.Call(c.call), c.result) << c.call;
        EXPECT_EQ(p.overrides.flagWord, c.word) << c.call;
    }
    EXPECT_EQ(s.Call("BMvTbl.DamageFlag_IsBound()"), 1);
}

TEST(MoveHitScripts, HitValueInvincibilityAndVersusValue)
{
    HitScripts s;
    // These two calls have to run before the status stack entry below is made.
    EXPECT_EQ(s.Call("BMvTbl.CalcHitValue(5)"), -1);  // no object
    EXPECT_EQ(s.Call("BMvTbl.GetVsValue_HP(0)"), 0);
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    // With an object the answer is held to 0 through 100, which keeps -1 distinct as the answer
    // without one.
    EXPECT_EQ(s.Call("BMvTbl.CalcHitValue(-200)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.CalcHitValue(60)"), 60);
    EXPECT_EQ(s.Call("BMvTbl.CalcHitValue(150)"), 100);

    p.overrides.defAttribute = {7, 0, 0, 10};
    // Packs three answers into one number: 7 * 100 + 0 * 10 + 7 = 707.
    EXPECT_EQ(s.Call("BMvTbl.GetInvDefFlag(0) * 100 + BMvTbl.GetInvDefFlag(1) * 10 + BMvTbl.GetInvDefFlag(2)"), 700 + 7);
    EXPECT_EQ(s.Call("BMvTbl.GetInvDefFlag(3)"), 0);
    EXPECT_EQ(s.Call("BMvTbl.GetInvAtkFlag(0) + BMvTbl.GetInvAtkFlag(2)"), 0);

    // Health quarters of the definition's life; a life below 4 has none and answers 0.
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.definition->maxLife = 10000;
    p.definition->vsAtkValHp = {1, 2, 3, 4};
    p.definition->vsDefValHp = {10, 20, 30, 40};
    // A quarter of 10000 is 2500 and 6000 / 2500 is 2, so the third entries answer: 3 and 30.
    // Health of 20000 would land on index 8 and is held to the last entry.
    p.health = 6000;
    EXPECT_EQ(s.Call("BMvTbl.GetVsValue_HP(0) * 100 + BMvTbl.GetVsValue_HP(1)"), 3 * 100 + 30);
    p.health = 20000;
    EXPECT_EQ(s.Call("BMvTbl.GetVsValue_HP(0)"), 4);
    p.definition->maxLife = 3;
    EXPECT_EQ(s.Call("BMvTbl.GetVsValue_HP(1)"), 0);
}

TEST(MoveHitScripts, RepeatedPatternsSkillsAndSurgeChecks)
{
    HitScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    PLAYER_DATA& enemy = s.battle.P(1);
    CBtlStatusStack_Auto current(p);
    EXPECT_EQ(s.Call("BMvTbl.HitPat_Check({ num = 1 })"), 0);  // no partner
    p.lastHit = enemy.id;
    // The pattern list is read from the object that lastHit names, not from the player itself,
    // while the used moves below are the player's own.
    enemy.usedPatterns.Add({1, 5});
    EXPECT_EQ(s.Call("BMvTbl.HitPat_Check({ num = 1 })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.HitPat_Check({ num = 2 })"), 0);
    EXPECT_EQ(s.Call("BMvTbl.HitPat_Check(1)"), 0);
    p.usedMoves.Add("Mv_Punch");
    EXPECT_EQ(s.Call("BMvTbl.UseSkill_Check({ name = \"Mv_Punch\" })"), 1);
    EXPECT_EQ(s.Call("BMvTbl.UseSkill_Check({ name = 3 })"), 0);
    EXPECT_EQ(s.Call("BMvTbl.SetJud6LayerMask({ val = 5 })"), 1);
    EXPECT_EQ(p.overrides.layerMask, 5);

    // Surge: the status byte forbids it; the opponent's spark attack forbids it outside a bound,
    // unless fully invincible, and marks the bound's start on the owner player.
    p.surgeByte = 1;
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_IsNGStatus()"), 1);
    p.surgeByte = 0;
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_IsNGStatus()"), 0);
    enemy.currentMove.words[CMvRequest::kSparkAttackWord] = 1;
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_IsNGStatus()"), 1);
    p.invincibility = {5, 5, 0, 0};
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_IsNGStatus()"), 0);
    p.knockState.words[kBoundWordVectorState] = 2;
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_BoundInit()"), 1);
    EXPECT_EQ(p.playerFlags & 0x100u, 0x100u);
    EXPECT_EQ(p.currentMove.words[0] & 0x800, 0x800);
    // With the spark word and the move bit cleared, only the 0x100 left in playerFlags by the
    // first call can bring the 0x800 bit back.
    enemy.currentMove.words[CMvRequest::kSparkAttackWord] = 0;
    p.currentMove.words[0] = 0;
    p.knockState.words[kBoundWordStep] = 1;  // later in the bound: the mark decides
    s.Call("BMvTbl.CheckSurge_BoundInit()");
    EXPECT_EQ(p.currentMove.words[0] & 0x800, 0x800);
    p.guardFlag = 1;
    EXPECT_EQ(s.Call("BMvTbl.CheckSurge_IsNGStatus()"), 0);
}

}  // namespace
