/*
 * Checks the BMvEff script functions by running small Squirrel texts against a synthetic battle
 * and then reading the C++ battle state that the calls changed. The text leaves its answer in a
 * root table slot, where the test picks it up. The object a call acts on is chosen by a scope
 * guard on the battle status stack, so a test has to create that guard before its calls and nest
 * another to switch objects. The later tests take another path: they request a move of the sample
 * fighters, step whole battle frames and watch the throw, knock-down, guard and result moves run
 * from their scripts. Some state lives outside the battle, such as HUD messages, system strings
 * and training settings, and the tests that change it put it back themselves.
 */
#include "code/sqfunccpp/btlsq_effobject.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "code/btlfunc/world/battlefixture.h"
#include "code/sqfunccpp/samplematch_fixture.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/hudmessages.h"
#include "code/savedata/trainingsetting.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/sqfunccpp/charastatus.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

// A battle with the battle tables registered in a VM of its own.
struct EffScripts {
    // Declared before the VM, so the battle is built first and destroyed last; the VM with its
    // registered tables never outlives the battle its functions work on.
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    EffScripts() { RegisterMoveTableScriptApi(squirrel.GetVM()); }
    // Compiles and runs the text in this VM. What it stores with the new-slot operator goes to the
    // root table and stays there, so a later Run or Call can use names such as Made or Target.
    bool Run(const std::string& text)
    {
        return squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test") == 1;
    }
    // Wraps the expression in an assignment to the root slot Result and reads that slot back as an
    // integer, with -999 as the fallback. The check on Run is not fatal: if the script fails, the
    // slot still holds the answer of the previous call, so look at the script failure first.
    int Call(const std::string& expression)
    {
        EXPECT_TRUE(Run("Result <- " + expression + ";")) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
    // The added tofloat() lets integer and float answers be read the same way, and the parentheses
    // make it apply to the whole expression.
    float CallFloat(const std::string& expression)
    {
        EXPECT_TRUE(Run("Result <- (" + expression + ").tofloat();")) << expression;
        return Sqrat::RootTable(squirrel.GetVM()).GetSlot("Result").Cast<float>();
    }
    PLAYER_DATA& P(int i) { return battle.P(i); }
};

TEST(EffectObjectScripts, CreateObjectPatternReferencesAndFlags)
{
    EffScripts s;
    PLAYER_DATA& p = s.P(0);
    EXPECT_EQ(s.Call("BMvEff.CreateObject({ x = 0 }).IsDone"), 0);  // no current object
    // Makes the fighter the current object until the end of the scope. The call before this line
    // ran without one, which is why it answered 0.
    CBtlStatusStack_Auto current(p);
    const int before = s.battle.world.effectList.count;
    // A pattern name that cannot be found fails before anything is spawned, so the effect count
    // must stay as it was.
    EXPECT_EQ(s.Call("BMvEff.CreateObject({ start_pat = \"nothing\" }).IsDone"), 0);
    EXPECT_EQ(s.battle.world.effectList.count, before);
    ASSERT_TRUE(s.Run("Made <- BMvEff.CreateObject({ start_pat = 3 });"));
    EXPECT_EQ(s.Call("Made.IsDone"), 1);
    ASSERT_EQ(s.battle.world.effectList.count, before + 1);
    // The count before the call is also the index of the new effect, because it is appended at the
    // end of the list.
    PL_EFFECT* e = s.battle.world.effectList.At(before);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player.pattern, 3);
    // A number passes straight through, 12 giving 12. A name that is not found and a number that
    // is not an integer both give -1.
    EXPECT_EQ(s.Call("BMvEff.GetPatternNum({ pat = 12, datatype = 5 })"), 12);
    EXPECT_EQ(s.Call("BMvEff.GetPatternNum({ pat = \"stand\", datatype = 5 })"), -1);
    EXPECT_EQ(s.Call("BMvEff.GetPatternNum({ pat = 1.5 })"), -1);

    // The effect-only bits stay off a fighter; the effect takes them; the engine-only bit never.
    s.Call("BMvEff.SetObjectFlags({ flags = _ObjFlags_ToParentStop })");
    EXPECT_EQ(p.objectFlags & 0x80000u, 0u);
    // The bit is set directly because the script call refuses it. The check that follows answers
    // with the masked bit itself, 0x40000000, and not with 1.
    p.objectFlags |= 0x40000000u;
    EXPECT_EQ(s.Call("BMvEff.CheckObjectFlags({ flags = _ObjFlags_NoRenderOrderPlus })"), 0x40000000);
    {
        CBtlStatusStack_Auto onEffect(*e);
        s.Call("BMvEff.SetObjectFlags({ flags = _ObjFlags_ToParentStop | _ObjFlags_NoRenderOrderPlus })");
        // The mask covers bits 30, 19 and 18. Two flags were asked for, but only bit 19, 0x80000,
        // may appear: bit 30 is the engine-only one.
        EXPECT_EQ(e->objectFlags & 0x400C0000u, 0x80000u);
        EXPECT_EQ(s.Call("BMvEff.ObjType_Set({ type = 3 })"), 1);
        EXPECT_EQ(e->objectType, 3);
    }
    // The inner guard has ended, so the fighter is current again. The type change that the effect
    // accepted is refused here and objectType stays 0.
    EXPECT_EQ(s.Call("BMvEff.ObjType_Set({ type = 3 })"), 0);
    EXPECT_EQ(p.objectType, 0);
    p.existFlags = 0xF0;
    s.Call("BMvEff.SetExist({ level = 5, mode = 7 })");
    // Mode 7 is not a special mode, so the level replaces the old value: 0xF0 becomes 5. The
    // reverse mode then takes bit 4 out of 5, which leaves 1.
    EXPECT_EQ(p.existFlags, 5u);
    s.Call("BMvEff.SetExist({ level = 4, mode = _ExistMode_Reverse })");
    EXPECT_EQ(p.existFlags, 1u);
}

TEST(EffectObjectScripts, PaletteReachesTheWholeChildTreeAndStdCallPassesIntegersOnly)
{
    EffScripts s;
    PLAYER_DATA& p = s.P(0);
    PL_EFFECT* child = SpawnEffect(s.battle.world, p, s.battle.data.get(), 4, false);
    PL_EFFECT* grandchild = SpawnEffect(s.battle.world, *child, s.battle.data.get(), 4, false);
    // The child lists are linked by hand to give the palette call a chain to walk: fighter, child,
    // grandchild. The grandchild can only be reached through the child's own list.
    p.children = {child->id};
    child->children = {grandchild->id};
    CBtlStatusStack_Auto current(p);
    s.Call("BMvEff.SetPaletteSlot(4, 1)");
    EXPECT_EQ(std::tuple(p.paletteSlots[0], child->paletteSlots[0], grandchild->paletteSlots[0]), std::tuple(4, 4, 4));
    s.Call("BMvEff.SetOtherPalette(9, 0)");
    // Slot 1 is changed on the fighter alone: with 0 as the second argument the child keeps its 0.
    EXPECT_EQ(std::pair(p.paletteSlots[1], child->paletteSlots[1]), std::pair(9, 0));
    // Two effects were spawned, yet the answer is 1: the grandchild hangs from the child and does
    // not count as the fighter's own.
    EXPECT_EQ(s.Call("BMvEff.GetMyObjectCount()"), 1);

    // Object action 105 with [variable, value, mode]: the text passes 0, so mode 0 sets.
    p.patternVariables[3] = 7;
    EXPECT_EQ(s.Call("BMvEff.StdCall({ type = 6, no = 105, param = [3, 5, \"x\"] })"), 1);
    EXPECT_EQ(p.patternVariables[3], 5);
    EXPECT_EQ(s.Call("BMvEff.StdCall({ type = 0 })"), 0);
}

TEST(EffectObjectScripts, ObjectRenderModeFollowsTheType)
{
    EffScripts s;
    CBtlStatusStack_Auto current(s.P(1));
    // A reference into the world, so each comparison below sees what the call just before it
    // wrote.
    const OBJECT_RENDER_MODE& m = s.battle.world.scriptWords.renderMode;
    s.Call("BMvEff.SetObjectRender({ type = 1 })");
    EXPECT_EQ(std::tuple(m.mode, m.side, m.filter), std::tuple(1, 1, 0));
    // An unknown type must leave the mode alone. The values of type 1 are still in place, so a
    // stray reset would show up here.
    s.Call("BMvEff.SetObjectRender({ type = 9 })");
    EXPECT_EQ(std::tuple(m.mode, m.side, m.filter), std::tuple(1, 1, 0));
    s.Call("BMvEff.SetObjectRender({ type = 0 })");
    // Type 0 does not merely clear the mode; side and filter go back to -1, which differs from the
    // filter 0 that type 1 sets.
    EXPECT_EQ(std::tuple(m.mode, m.side, m.filter), std::tuple(0, -1, -1));
}

// A move script reads the round-end fade's progress, which counts up to the fade's length.
TEST(EffectObjectScripts, TheKoFadeOutTimeIsTheFadeProgress)
{
    EffScripts s;
    CBtlStatusStack_Auto current(s.P(0));
    ROUND_FLOW_STATE& f = s.battle.world.roundFlow;
    // Length and progress are chosen apart so that the answer is unambiguous: 12 is the elapsed
    // part, while the remaining part would be 28.
    f.fadeLength = 40;
    f.fadeFrame = 12;
    EXPECT_EQ(s.Call("BMvEff.GetKOFadeOutTime()"), 12);
}

TEST(EffectObjectBoxes, OverlapIsStrictAndTheFilterChoosesSides)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    PLAYER_DATA& b = s.P(1);
    a.posX = 0;
    chara::ChangePattern(a, 1, 0);
    CBtlStatusStack_Auto current(a);
    // %F is a placeholder for the flags expression. The helper below replaces it in a fresh copy
    // on each call, so the template can be used again.
    const std::string query = "BMvEff.CheckJudra({ src = [_Judra_Attack, 0, 0], dst = [_Judra_Kurai, 0, 0], flags = %F }).IsDone";
    auto check = [&](const char* flags) {
        std::string q = query;
        q.replace(q.find("%F"), 2, flags);
        return s.Call(q);
    };
    // The hurt box of b (facing left) spans x - 12 .. x + 12 pixels; the attack box ends at 40.
    b.posX = (40 + 12) * 128;
    EXPECT_EQ(check("_HC_EnemyPc"), 0) << "edges that touch do not overlap";
    // One position unit is a 128th of a pixel. At 6656 the hurt box starts exactly at pixel 40,
    // where the attack box ends; at 6655 it starts just before that edge, and this single unit is
    // enough for a hit.
    b.posX -= 1;
    EXPECT_EQ(check("_HC_EnemyPc"), 1);
    // The boxes still overlap, so only the filter decides: the other fighter is an enemy, not on
    // the favoured side, and flags of 0 admit nobody.
    EXPECT_EQ(check("_HC_FavourPc"), 0);
    EXPECT_EQ(check("0"), 0);
    // A negative first slot selects nothing.
    EXPECT_EQ(s.Call("BMvEff.CheckJudra({ src = [_Judra_Attack, -1, 1], dst = [_Judra_Kurai, 0, 0] }).IsDone"), 0);
    // A selection that is not an array finds nothing and raises no script error.
    EXPECT_EQ(s.Call("BMvEff.CheckJudra({ src = [_Judra_Attack, 0, 0], dst = 5 }).IsDone"), 0);

    // Box reads: the empty attack slot reads the not-given value; a kind outside the four reads
    // the push box.
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = [_Judra_Attack, 1] }).sx"), -7654321);
    // The slot given with an unknown kind does not matter either: kind 5 with slot 3 reads the
    // same box as kind 0 with slot 0.
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = [5, 3] }).ex"), s.Call("BMvEff.GetJudraRect({ check = [0, 0] }).ex"));
    // The same attack box in three forms. The tool flag gives pixels with the far edge at -40,
    // adding _JudraFlag_NoMukiChange puts that edge at 40, and the offset flag gives position
    // units, 40 * 128 = 5120.
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = [_Judra_Attack, 0], flags = _JudraFlag_Tool }).sx"), -40);
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = [_Judra_Attack, 0], flags = _JudraFlag_Tool | _JudraFlag_NoMukiChange }).ex"), 40);
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = [_Judra_Attack, 0], flags = _JudraFlag_Offset }).ex"), 40 * 128);
    // A check value that is not an array reads 0. That differs from an empty slot of a proper
    // selection, which reads -7654321.
    EXPECT_EQ(s.Call("BMvEff.GetJudraRect({ check = 1 }).sx"), 0);
    a.hitsLeft = 1;
    a.attackBoxMark = 1;
    EXPECT_EQ(s.Call("BMvEff.IsAttackRect()"), 2);
    // The hits and the box mark that gave the answer 2 are still set, so the 0 below comes from
    // this exist value alone.
    a.existFlags = 1024;
    EXPECT_EQ(s.Call("BMvEff.IsAttackRect()"), 0);
}

TEST(EffectObjectBoxes, AScanReportsEachObjectOnceInListOrder)
{
    EffScripts s;
    CBattleWorld& w = s.battle.world;
    PLAYER_DATA& a = s.P(0);
    PLAYER_DATA& b = s.P(1);
    a.posX = 0;
    chara::ChangePattern(a, 1, 0);
    b.posX = 3000;
    PL_EFFECT* e1 = SpawnEffect(w, b, s.battle.data.get(), 4, true);
    PL_EFFECT* e2 = SpawnEffect(w, b, s.battle.data.get(), 4, true);
    PL_EFFECT* never = SpawnEffect(w, b, s.battle.data.get(), 4, true);
    e1->posX = e2->posX = never->posX = 3000;
    // Same place, owner and pattern as the other two effects, so its class is the only thing that
    // can keep it out of the results.
    never->objectClass = 100;
    CBtlStatusStack_Auto current(a);
    // Each Check moves the scan on to the next hit. The hit object is pushed as the current one
    // just long enough to read its data and popped before the next Check, so every push has its
    // pop. The last two calls show that a finished scan stays finished until Reset starts it over.
    ASSERT_TRUE(s.Run("Found <- []; local c = BMvEff.CCheckRect(); c.SetPlayer(); c.SetSrc([_Judra_Attack, 0, 0]);"
                      "c.SetDst([_Judra_Kurai, 0, 0]); c.SetFlags(_HC_EnemyPc | _HC_EnemyObj);"
                      "while (c.Check()) { c.GetCharaData().push(); Found.append(BMvCore.GetMyCharaData()); "
                      "c.GetCharaData().pop(); }"
                      "Again <- c.Check(); c.Reset(); AfterReset <- c.Check();"));
    std::vector<ObjectId> found;
    Sqrat::Object list = Sqrat::RootTable(s.squirrel.GetVM()).GetSlot("Found");
    SQ_ObjectArray items(list);
    Sqrat::Object item;
    for (int i = 0; i < items.GetSize(); ++i) {
        if (items.GetAt(item, i)) found.push_back(item.Cast<BtlSqCoreFunc::CCharaData*>()->id);
    }
    // The order is part of the check: the enemy fighter first, then its effects in the order they
    // were spawned.
    EXPECT_EQ(found, (std::vector<ObjectId>{b.id, e1->id, e2->id}));
    EXPECT_EQ(s.Call("Again"), 0);
    EXPECT_EQ(s.Call("AfterReset"), 1);

    // Two source selections: the push box meets only b's push box; the result is the hit of the
    // last selection that found one.
    b.posX = 1000;
    e1->posX = e2->posX = 3000;
    EXPECT_EQ(s.Call("BMvEff.CheckJudra2({ src = [[_Judra_Kasanari, 0, 1], [_Judra_Attack, 0, 0]], "
                     "dst = [[_Judra_Kasanari, 0, 1]], flags = _HC_EnemyPc | _HC_EnemyObj }).IsDone"),
              1);
    ASSERT_TRUE(s.Run("Last <- BMvEff.CheckJudra2({ src = [[_Judra_Kasanari, 0, 1], [_Judra_Attack, 0, 0]], "
                      "dst = [[_Judra_Kasanari, 0, 1]], flags = _HC_EnemyObj });"));
    // With only enemy objects admitted, the fighter that the push box touches is filtered out. The
    // attack box selection then supplies the result, and of the two effects at the same place the
    // first in the list, e1, is answered.
    EXPECT_EQ(Sqrat::RootTable(s.squirrel.GetVM()).GetSlot("Last").Cast<BtlSqCoreFunc::CCharaData*>()->id, e1->id);
}

TEST(EffectObjectGeometry, RandomDrawsAndMeasuredVectors)
{
    EffScripts s;
    // The battle's own generator, whose draws are counted. The number of draws matters as much as
    // the values: one draw more or less would shift all random results that follow in the battle.
    CRandomGenerator& g = s.battle.world.random;
    struct Case {
        const char* call;
        int draws;
    };
    // The rectangle costs two draws even when its range is a single value. The radius form draws
    // nothing when both radii are 0 and once when only one is given.
    for (const Case& c : {Case{"BMvEff.Random()", 1}, Case{"BMvEff.Random_Limit(5)", 1},
                          Case{"BMvEff.Random_PointRect({ sx = 5, ex = 5 }).x", 2},
                          Case{"BMvEff.Random_PointRad({ radx = 0, rady = 0 }).x", 0},
                          Case{"BMvEff.Random_PointRad({ radx = 10 }).y", 1}}) {
        const int before = g.DrawCount();
        s.Call(c.call);
        EXPECT_EQ(g.DrawCount() - before, c.draws) << c.call;
    }
    EXPECT_EQ(s.Call("BMvEff.Random_PointRect({ sx = 5, ex = 5 }).x"), 5);
    // Repeated because the results are random. A limit n gives values from 0 up to n - 1, so 1 can
    // only give 0; a negative limit mirrors this, -10 giving -9 to 0, and a limit of 0 gives 0.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.Call("BMvEff.Random_Limit(1)"), 0);
        EXPECT_EQ(s.Call("BMvEff.Random_Limit(0)"), 0);
        const int v = s.Call("BMvEff.Random_Limit(-10)");
        EXPECT_TRUE(v >= -9 && v <= 0) << v;
    }
    // Up is negative y and angles count in half turns clockwise. Straight up comes out as a full
    // turn, 2.0, and not as 0; straight right is a quarter turn, 0.5.
    EXPECT_FLOAT_EQ(s.CallFloat("BMvEff.GetAngle_FromVector({ x = 0, y = -100 }).angle"), 2.0f);
    EXPECT_EQ(s.Call("BMvEff.GetAngle_FromVector({ x = 0, y = -100 }).distance"), 100);
    EXPECT_EQ(s.Call("BMvEff.GetAngle_FromVector({ x = 0, y = -100 }).distance_y"), 100);
    EXPECT_FLOAT_EQ(s.CallFloat("BMvEff.GetAngle_FromVector({ x = 100, y = 0 }).angle"), 0.5f);
    // The way back from angle to vector. No distance is given, so a length of 100 is used: 0.5
    // points right to x = 100, and 0.0 points up to y = -100.
    EXPECT_EQ(s.Call("BMvEff.GetVector_FromAngle({ angle = 0.5 }).x"), 100);
    EXPECT_EQ(s.Call("BMvEff.GetVector_FromAngle({ angle = 0.0 }).y"), -100);

    // Measured from the current object: an invalid target passes on to the position.
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    // The fighter stands at -20000 and the fresh position object counts as the origin, so the
    // vector to it is 0 - (-20000) = 20000.
    EXPECT_EQ(s.Call("BMvEff.GetPointStatus({ target = BMvCore.CCharaData(), position = BMvTbl.CCharaPosition() }).pos_x"),
              20000);
    s.P(1).posX = 30000;
    ASSERT_TRUE(s.Run("Enemy <- BMvCore.GetNearEnemyCharaData();"));
    // A valid target wins over the position given with it: 30000 - (-20000) = 50000.
    EXPECT_EQ(s.Call("BMvEff.GetPointStatus({ target = Enemy, position = BMvTbl.CCharaPosition() }).pos_x"), 50000);
    // Camera positions in pixels relative to a left-facing object.
    a.facing = 1;
    GetBattleCamera().goal.x = 12800;
    // The distance is negated for the left-facing object: -(12800 + 20000) = -32800 units. The
    // shift divides by 128 and rounds down, so -256.25 becomes -257 and not -256.
    EXPECT_EQ(s.Call("BMvEff.GetCameraPosition({ flags = _GetPos_ToolOffset }).x"), (-(12800 + 20000)) >> 7);
}

TEST(EffectObjectThrows, GrabPlaceAndReleaseTheHeldObject)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    PLAYER_DATA& b = s.P(1);
    b.posX = 3000;
    CBtlStatusStack_Auto current(a);
    EXPECT_EQ(s.Call("BMvEff.ThrowParam({ x = 10 })"), 0) << "nothing held";
    ASSERT_TRUE(s.Run("Target <- BMvCore.GetNearEnemyCharaData();"));
    EXPECT_EQ(s.Call("BMvEff.CapturePlayer({ target = Target })"), 1);
    // The holder names its victim by object ID, while the victim carries the throw state in its
    // own script words. The release pattern of -1 means that none has been chosen yet.
    EXPECT_EQ(a.linked, b.id);
    EXPECT_EQ(std::pair(b.scriptWords.throwState, b.scriptWords.throwReleasePattern), std::pair(1, -1));

    // The frame ID is not found: the frame slot is used. An empty attack slot gives no joint.
    EXPECT_EQ(s.Call("BMvEff.ThrowParam({ x = 10, y = -5, pattern = 1, frameID = 77, frame = 1, "
                     "judra_rect = [\"Attack\", 0] })"),
              1);
    EXPECT_EQ(std::pair(b.player.pattern, b.player.frame), std::pair(1, 1));
    EXPECT_EQ(std::pair(b.angle[0], b.angle[1]), std::pair(0, 0));
    EXPECT_EQ(b.facing, 1);
    // The held object's place is a base plus an offset. The base is taken from the thrower's
    // position, and the pixels from the script become the offset in units: 10 * 128 = 1280 and -5
    // * 128 = -640.
    EXPECT_EQ(std::tuple(b.posX, b.posY, b.baseX), std::tuple(10 * 128, -5 * 128, a.posX));
    // A joint from the hurt box of the held object's frame.
    s.Call("BMvEff.ThrowParam({ judra_rect = [\"Kurai\", 0] })");
    // Now the slot holds a box, so the joint is no longer (0, 0). Its x of -12 matches the left
    // edge of the 24 pixel wide hurt box.
    EXPECT_EQ(std::pair(b.angle[0], b.angle[1]), std::pair(-12, -90));

    // Joint off: the held object stays where it is.
    const int32_t wx = chara::WorldX(b), wy = chara::WorldY(b);
    EXPECT_EQ(s.Call("BMvEff.ThrowChara_SetJoint(0)"), 0);
    // The base drops to 0 while the world position stays the same, so the old base has been folded
    // into the offset. Clearing the base alone would make the held object jump.
    EXPECT_EQ(std::tuple(chara::WorldX(b), chara::WorldY(b), b.baseX, b.baseY), std::tuple(wx, wy, 0, 0));
    EXPECT_EQ(s.Call("BMvEff.ThrowChara_SetJoint(-1)"), 0);

    // A vector name that names nothing releases nothing.
    EXPECT_EQ(s.Call("BMvEff.ThrowRelease({ type = \"NoSuchVector\" })"), 0);
    EXPECT_EQ(s.Call("BMvEff.ThrowRelease({})"), 0);
    // A failed release must keep the link, or the held object would be left in its throw state
    // with no holder.
    EXPECT_EQ(a.linked, b.id);
}

TEST(EffectObjectThrows, ReactionTimesAndHitWords)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    EXPECT_EQ(s.Call("BMvEff.SetUkemiTime({ addtime = 5 })"), 0) << "not in a recoverable knock-back";
    // This state word is what the refused call was missing; the same function acts on the fighter
    // from here on.
    a.knockState.words[kBoundWordVectorState] = 2;
    a.airRecoveryTime = 20;
    // 20 - 50 would be -30, but the time stops at 1 and never reaches 0 here. It is then set to 20
    // again so that the next sum, 20 + 5 = 25, starts from a known value.
    EXPECT_EQ(s.Call("BMvEff.SetUkemiTime({ addtime = -50 })"), 1);
    a.airRecoveryTime = 20;
    EXPECT_EQ(s.Call("BMvEff.SetUkemiTime({ addtime = 5 })"), 25);
    EXPECT_EQ(s.Call("BMvEff.SetBoundSt({ settime = 9 })"), 0) << "no bound time running";
    a.knockState.words[kBoundWordStepTime] = 10;
    a.knockState.words[kBoundWordFramesLeft] = 4;
    // 4 frames left plus 10 make 14, more than the step's total of 10. The total is raised to 14
    // as well, so the frames left never exceed the step time.
    EXPECT_EQ(s.Call("BMvEff.SetBoundSt({ addtime = 10 })"), 14);
    EXPECT_EQ(a.knockState.words[kBoundWordStepTime], 14);

    HitFlagMask(a) = 6;
    // Bit 31 is refused with 0 and changes nothing, as the next call shows: -1 only reads the mask
    // and still finds 6.
    EXPECT_EQ(s.Call("BMvEff.VecHitFlag_Set(31, 1)"), 0);
    EXPECT_EQ(s.Call("BMvEff.VecHitFlag_Set(-1, 1)"), 6);
    // Answers the mask from before the change, 6, although bit 0 is now set and the mask is 7.
    EXPECT_EQ(s.Call("BMvEff.VecHitFlag_Set(0, 1)"), 6);
    EXPECT_EQ(HitFlagMask(a), 7u);
    a.attackHitCounter = 3;
    // 3 - 5 would be negative; the counter stops at 0.
    EXPECT_EQ(s.Call("BMvEff.AddAttackHitNum(-5)"), 0);
    s.Call("BMvEff.SetPlayerTimer({ muteki_nage = 300, muteki_dageX = 4 })");
    // Each time is kept in one byte, so 300 wraps to 300 - 256 = 44. The slots whose keys were not
    // given keep their 0.
    EXPECT_EQ(a.invincibility, (std::array<uint8_t, 4>{0, 44, 4, 0}));
}

TEST(EffectObjectGauges, HitPointsSpecialGaugeAndStocks)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    ROUND_FLOW_STATE& flow = s.battle.world.roundFlow;
    flow.damageLock = 1;
    // Without a value the call only reads the health and changes nothing.
    EXPECT_EQ(s.Call("BMvEff.SetHpGauge({})"), 10000);
    EXPECT_EQ(s.Call("BMvEff.SetHpGauge({ value = -1000 })"), 10000);
    // The same damage that the lock just swallowed goes through once nokocheck is given: 10000 -
    // 1000 = 9000.
    EXPECT_EQ(s.Call("BMvEff.SetHpGauge({ value = -1000, nokocheck = 1 })"), 9000);
    flow.damageLock = 0;
    a.recoverableHealth = 9800;
    EXPECT_EQ(s.Call("BMvEff.SetHpGauge({ value = -500 })"), 8500);
    // Recoverable health is pulled down from 9800 to the new health, 9000 - 500 = 8500, so none of
    // this damage can be recovered.
    EXPECT_EQ(a.recoverableHealth, 8500);
    flow.damageLock = ROUND_FLOW_STATE::kDamageLockDecided;
    s.Call("BMvEff.SetNoDamageFlag(0)");
    // The decided lock is stronger than the script's switch: clearing the flag leaves 255 in
    // place. An ordinary lock of 1, further down, can be set and cleared freely.
    EXPECT_EQ(flow.damageLock, 255);
    EXPECT_EQ(s.Call("BMvEff.SetSpGauge({ value = 3000 })"), -1) << "no gauge change once the round is decided";
    EXPECT_EQ(s.Call("BMvEff.SetHpGauge({ value = 500 })"), 8500) << "no heal once the round is decided";
    flow.damageLock = 0;
    s.Call("BMvEff.SetNoDamageFlag(1)");
    EXPECT_EQ(flow.damageLock, 1);
    s.Call("BMvEff.SetNoDamageFlag(0)");

    a.gauge.max = 30000;
    a.gauge.value = 0;
    a.gauge.timer1 = 10;
    s.Call("BMvEff.SetSpGauge({ value = 3000, limitval = 50 })");
    // limitval acts as a percentage on the gain: 3000 * 50 / 100 = 1500. The maximum of 30000 is
    // far enough away not to interfere.
    EXPECT_EQ(a.gauge.value, 1500);
    a.gauge.max = 10000;
    a.gauge.value = 4999;
    // Liberate needs half of the maximum: with 10000, a value of 4999 is one short and 5000 is
    // just enough.
    EXPECT_EQ(s.Call("BMvEff.Liberate_OK()"), 0);
    a.gauge.value = 5000;
    EXPECT_EQ(s.Call("BMvEff.Liberate_OK()"), 1);
    // The type is kept, but answered only in liberate mode.
    s.Call("BMvEff.Liberate_SetType(2)");  // the combo type
    EXPECT_EQ(s.Call("BMvEff.Liberate_GetType()"), 0);
    // Entering liberate mode posts the mantle-off line to the side's message log; without the
    // line in the string table the post is an empty line.
    HudSystemStrings() = [](int32_t id) -> const char* { return id == 171 ? "MANTLE OFF" : nullptr; };
    s.Call("BMvEff.Liberate_Set()");
    // The string lookup is shared by the whole process, so it is taken out again right after the
    // call; otherwise later tests would get this text too.
    HudSystemStrings() = nullptr;
    EXPECT_EQ(HudMessages()[size_t(a.side & 1)].log.entries[0].text, "MANTLE OFF");
    EXPECT_EQ(s.Call("BMvEff.Liberate_Get()"), 1);
    EXPECT_EQ(s.Call("BMvEff.Liberate_GetType()"), 2);
    s.Call("BMvEff.Liberate_End()");
    // Without a combo the answer must be the level that the table gives for a combo time of 0.
    EXPECT_EQ(s.Call("BMvEff.SpGauge_GetPlusCorrect_ComboTimePos()"),
              GetBattleInfo().FindComboTimeLevel(0)) << "no combo runs";

    EXPECT_EQ(s.Call("BMvEff.AddSkillCount(9)"), 1);

    // Training gauge list: an index outside it reads 0.
    s.battle.world.status.battleMode = 3;
    GetTrainingSetting().words[TRAINING_SETTING::kCharaGaugeValues + 2] = 77;
    EXPECT_EQ(s.Call("BMvEff.TM_GetCharaGauge(2)"), 77);
    EXPECT_EQ(s.Call("BMvEff.TM_GetCharaGauge(20)"), 0);
    EXPECT_EQ(s.Call("BMvEff.TM_GetCharaGauge(-1)"), 0);
    // The training settings do not belong to this battle and would carry the 77 into later tests,
    // so the entry is put back to 0.
    GetTrainingSetting().words[TRAINING_SETTING::kCharaGaugeValues + 2] = 0;
}

// A helper object's liberate calls all reach its root fighter's gauge, the one the drain, the
// cockpit and Liberate_End read: its own gauge is never put in liberate mode.
// The limit-combo value is its own word: a combo's mark (raised by the combo bookkeeping) does
// not clamp it; a value already set clamps the next one, and the time is at least the value.
TEST(EffectObjectGauges, LimitComboValueIsKeptApartFromTheComboMark)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    a.gauge.flagA = 1;  // a combo with hits runs
    s.Call("BMvEff.SpGauge_SetLimitCombo({ val = 5, time = 3 })");
    EXPECT_EQ(a.gauge.wordA, 5);
    // The time asked for was 3, but it is raised to the value 5.
    EXPECT_EQ(a.gauge.timer3, 5);
    EXPECT_EQ(a.gauge.flagA, 1);
    s.Call("BMvEff.SpGauge_SetLimitCombo({ val = 9, time = 20 })");
    EXPECT_EQ(a.gauge.wordA, 5) << "clamped to the value already set";
    // Only the value is clamped. The time of 20 is longer than the value and is taken as given.
    EXPECT_EQ(a.gauge.timer3, 20);
    s.Call("BMvEff.SpGauge_SetLimitBound({ val = 4 })");
    EXPECT_EQ(a.gauge.wordB, 4);
    // Without a time the value serves as the time as well. The bound limit has a word, timer and
    // flag of its own, apart from those of the combo limit.
    EXPECT_EQ(a.gauge.timer4, 4);
    EXPECT_EQ(a.gauge.flagB, 0);
}

TEST(EffectObjectGauges, AHelperObjectsLiberateRunsOnItsRootsGauge)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    PL_EFFECT* helper = SpawnEffect(s.battle.world, a, s.battle.data.get(), 4, false);
    ASSERT_NE(helper, nullptr);
    a.gauge.max = 10000;
    a.gauge.value = 6000;
    // The helper is current from here on, so a call that used the current object's own gauge would
    // not see the 6000 placed on the fighter.
    CBtlStatusStack_Auto current(*helper);
    EXPECT_EQ(s.Call("BMvEff.Liberate_OK()"), 1) << "the root's gauge is half full";
    s.Call("BMvEff.Liberate_SetType(2)");
    s.Call("BMvEff.Liberate_Set()");
    EXPECT_TRUE(a.gauge.IsDraining());
    EXPECT_FALSE(helper->gauge.IsDraining());
    // Entering spends the whole gauge at once, 6000 to 0; from then on the draining state marks
    // the mode, not the gauge value.
    EXPECT_EQ(a.gauge.value, 0);
    EXPECT_EQ(s.Call("BMvEff.Liberate_Get()"), 1);
    EXPECT_EQ(s.Call("BMvEff.Liberate_GetType()"), 2);
    EXPECT_EQ(s.Call("BMvEff.Liberate_OK()"), 0) << "already in liberate mode";
    s.Call("BMvEff.Liberate_End()");
    EXPECT_FALSE(a.gauge.IsDraining()) << "the end reaches the gauge the helper started";
    EXPECT_EQ(s.Call("BMvEff.Liberate_Get()"), 0);
}

TEST(EffectObjectScripts, AfterImagesAndTheAuraReachTheOwnerPlayer)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    EXPECT_EQ(s.Call("BMvEff.PcAfterImage_Set({})"), 0) << "type -1";
    EXPECT_EQ(s.Call("BMvEff.PcAfterImage_Set({ type = 1, delay = 0, range = 20 })"), 1);
    EXPECT_EQ(a.afterImage.mode, 1);
    EXPECT_EQ(a.afterImage.delay, 1) << "a delay of 0 samples every frame";
    EXPECT_EQ(a.afterImage.range, 20);
    EXPECT_EQ(s.Call("BMvEff.PcAfterImage_Clear()"), 1);
    // -1 is the off value, the same number that a missing type stands for, which is why a set call
    // without a type is refused.
    EXPECT_EQ(a.afterImage.mode, -1);

    // Fatal because the aura is read through this pointer below; the set call does not have to
    // create it.
    ASSERT_NE(a.aura, nullptr);
    EXPECT_EQ(s.Call("BMvEff.PcAuraEffect_Set({ type = -1 })"), 0);
    EXPECT_EQ(s.Call("BMvEff.PcAuraEffect_Set({ type = 2, time = 30, power = 0.5, delay = 10 })"), 1);
    EXPECT_EQ(a.aura->mode, 2);
    EXPECT_FLOAT_EQ(a.aura->power, 0.5f);
    EXPECT_EQ(s.Call("BMvEff.PcAuraEffect_Clear()"), 1);
    EXPECT_EQ(a.aura->mode, -1);
}

TEST(EffectObjectScripts, TheRibbonIsMadeAndShapedOnTheCurrentObject)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    EXPECT_EQ(s.Call("BMvEff.LinePrim_SetTypeParam({ type = 3 })"), 0) << "no ribbon yet";
    EXPECT_EQ(s.Call("BMvEff.LinePrim_Set(5)"), 1);
    // The answer 1 does not prove that a ribbon exists: a plain number is accepted and yet makes
    // nothing. Look at the pointer, not at the return value.
    EXPECT_EQ(a.ribbon, nullptr) << "no table: nothing made";
    EXPECT_EQ(s.Call("BMvEff.LinePrim_Set({ delay = 6, width = 12.5, wrap = 1 })"), 1);
    ASSERT_NE(a.ribbon, nullptr);
    EXPECT_EQ(a.ribbon->ring.size(), 6u);
    EXPECT_FLOAT_EQ(a.ribbon->width, 12.5f);
    EXPECT_EQ(a.ribbon->wrap, 1);
    // Filled with a marker so that the next call shows which entries it writes: two are given and
    // the last three must still be 9.
    a.ribbon->params = {9, 9, 9, 9, 9};
    EXPECT_EQ(s.Call("BMvEff.LinePrim_SetTypeParam({ type = 3, param = [1, 2] })"), 1);
    EXPECT_EQ(a.ribbon->kind, 3);
    EXPECT_EQ(a.ribbon->params, (std::array<int32_t, 5>{1, 2, 9, 9, 9})) << "missing entries stay";
    EXPECT_EQ(s.Call("BMvEff.LinePrim_Set({ delay = 0 })"), 1);
    EXPECT_EQ(a.ribbon->ring.size(), 1u) << "a new ribbon replaces the old; its ring holds at least one";
}

TEST(EffectObjectStops, StopTimeEntriesAndTheStopTest)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    BTL_STOP_LIST& list = s.battle.world.stopList;
    CBtlStatusStack_Auto current(a);
    EXPECT_EQ(s.Call("BMvEff.SetStopTime({})"), 1);
    // As with the ribbon, the answer is 1 although a stop without a time adds no entry.
    EXPECT_TRUE(list.entries.empty());
    s.Call("BMvEff.SetStopTime({ time = 20 })");
    s.Call("BMvEff.SetStopTime({ time = 30 })");
    ASSERT_EQ(list.entries.size(), 1u);
    // Both calls use the fighter's own stop key, so the second one rewrites the entry to 30
    // instead of adding another. The key is narrowed to 16 bits to match the type of stopId.
    EXPECT_EQ(std::tuple(list.entries[0].isNew, list.entries[0].time, list.entries[0].stopId),
              std::tuple(0, 30, int16_t(a.stopKey)));
    EXPECT_EQ(s.Call("BMvEff.IsMyStopTime(0)"), 1);
    {
        CBtlStatusStack_Auto other(s.P(1));
        EXPECT_EQ(s.Call("BMvEff.IsMyStopTime(0)"), 0);
        list.AddFullStop(10);
        // Cleared by hand to bring the full stop into the same state as the fighter's entry above.
        // Even so, the query with 0 does not count it as the other fighter's own stop; only the
        // query with 1 looks at the full stop.
        list.entries.back().isNew = 0;
        EXPECT_EQ(s.Call("BMvEff.IsMyStopTime(0)"), 0);
        EXPECT_EQ(s.Call("BMvEff.IsMyStopTime(1)"), list.IsStopped(kFullStopId, 0));
    }
    a.startCorrectTiming = {5, -3};
    s.Call("BMvEff.ChangeStartCorrectTiming()");
    EXPECT_EQ(a.startCorrectTiming, (std::array<int16_t, 2>{5, -3}));
}

// The clipping query answers the state of the ease into the clamped view, not the clamp switch.
TEST(EffectObjectScreen, ClippingAnswersTheEaseIntoTheClampedView)
{
    EffScripts s;
    CBtlCamera& camera = s.battle.world.camera;
    s.Call("BMvEff.SetCamera_Clipping(0)");
    // Set by hand so that the queries start from a known state, whatever switching the clamp off
    // has left behind.
    camera.focus3.state = CBtlFocusCamera_Element::kIdle;
    EXPECT_EQ(s.Call("BMvEff.GetCamera_Clipping()"), 0);
    s.Call("BMvEff.SetCamera_Clipping(1)");
    EXPECT_TRUE(camera.clamping);
    // Switching on only requests the ease, and no camera frame runs here to start it, so the
    // answer stays at the requested state.
    EXPECT_EQ(s.Call("BMvEff.GetCamera_Clipping()"), CBtlFocusCamera_Element::kRequested);
    camera.focus3.state = CBtlFocusCamera_Element::kEaseOut;
    EXPECT_EQ(s.Call("BMvEff.GetCamera_Clipping()"), CBtlFocusCamera_Element::kEaseOut);
}

TEST(EffectObjectScreen, FadesCockpitBalloonsAndMusic)
{
    EffScripts s;
    PLAYER_DATA& a = s.P(0);
    CBtlStatusStack_Auto current(a);
    CBtlCutInBlackOut& b = s.battle.world.cutIn;
    // The fade slots are pointers and are filled here, since the checks below read the requests
    // through them.
    for (auto& f : b.fades) f = std::make_unique<CUTIN_REQUEST>();
    EXPECT_EQ(s.Call("BMvEff.FadeProc_Set({ type = 1, time = 20 })"), 1);
    // A single number is the hold time alone, with no fading on either side. An array of three
    // gives fade-in, hold and fade-out in that order.
    EXPECT_EQ(std::tuple(b.fades[1]->fadeIn, b.fades[1]->hold, b.fades[1]->fadeOut), std::tuple(0, 20, 0));
    s.Call("BMvEff.FadeProc_Set({ type = 2, time = [5, 20, 10] })");
    EXPECT_EQ(std::tuple(b.fades[2]->fadeIn, b.fades[2]->hold, b.fades[2]->fadeOut), std::tuple(5, 20, 10));
    EXPECT_EQ(s.Call("BMvEff.FadeProc_Set({ type = 3, time = 99 })"), 1);
    // Type 3 lands in slot 0, not in a slot of its own number, and its time of 99 is cut to 60.
    EXPECT_EQ(b.fades[0]->hold, 60);

    s.Call("BMvEff.SetCharaColor({ time = 10, intime = 30 })");
    // The stored first half is 10 although intime asks for 30: it does not run past the whole time
    // of 10.
    EXPECT_EQ(a.colour.halves[0], 10);

    a.strings = std::make_unique<CBtlPcString>();
    a.strings->Set(0, "zero");
    a.strings->Set(1, "one");
    EXPECT_EQ(s.Call("BMvEff.Chara_SetMessage(10, 20, \"@C1\", 60, -1)"), 0) << "no balloon";
    a.talk = std::make_unique<CBtlTalk>();
    CBtlTalk& balloon = *a.talk;
    EXPECT_EQ(s.Call("BMvEff.Chara_SetMessage(10, 20, \"@C1\", 60, -1)"), 1);
    // The text @C1 is replaced by entry 1 of the fighter's string table. An index without an
    // entry, 2 or -1 below, gives an empty text and not the raw code.
    EXPECT_EQ(std::tuple(std::string(balloon.Text()), balloon.showFrames, balloon.offsetX), std::tuple(std::string("one"), 60, 10));
    s.Call("BMvEff.Chara_SetMessage(10, 20, \"@C2\", 60, -1)");
    EXPECT_EQ(std::string(balloon.Text()), std::string());
    s.Call("BMvEff.Chara_SetMessageBattle(10, 20, \"@C-1\", 60, -1)");
    EXPECT_EQ(std::pair(std::string(balloon.Text()), balloon.flags), std::pair(std::string(), 3));
    s.Call("BMvEff.Chara_SetMessage(0, 0, \"hello\", -1, 4)");
    // A negative show time is stored as 0.
    EXPECT_EQ(balloon.showFrames, 0);

    // The announcements go to the caller's side of the HUD at once; a posted text is the log's
    // newest line, so that posting never piles anything up.
    BTL_HUD_MESSAGES& messages = HudMessages()[0];
    // The HUD messages are shared by the whole process, so they are cleared before use and again
    // when the checks are done.
    messages.Reset();
    s.Call("BMvEff.SetPunishAnnounce()");
    EXPECT_EQ(std::tuple(messages.notice.active, messages.notice.kind, messages.notice.reserved0), std::tuple(1, 10, -1));
    s.Call("BMvEff.SetKxtBreakAnnounce()");
    // There is one notice per side: the second announcement replaces the first instead of waiting
    // behind it.
    EXPECT_EQ(messages.notice.kind, HIT_NOTICE::kKxtBreak);
    for (int i = 0; i < 20; ++i) s.Call("BMvEff.AttackInfoString_Set({ word = \"hit\" })");
    EXPECT_EQ(std::pair(messages.log.entries[0].text, messages.log.entries[0].colour), std::pair(std::string("hit"), 0));
    messages.Reset();

    // Music: a change asked for during a re-simulation waits until it ends.
    s.Call("BMvEff.BGM_Set({ num = 0 })");
    // Outside a re-simulation nothing is left pending. The sound mode of 1 set next stands for a
    // running one.
    EXPECT_EQ(PendingBgmChange(), -1);
    GetSoundEffectManagerState().soundMode = 1;
    s.Call("BMvEff.BGM_Set({ num = 5 })");
    s.Call("BMvEff.BGM_Set({ num = 6 })");
    // There is one pending slot and the last request wins, so 5 is dropped. Ending the
    // re-simulation empties the slot and puts the sound mode back to 0.
    EXPECT_EQ(PendingBgmChange(), 6);
    CSoundEffect_Manager::EndResimulation();
    EXPECT_EQ(PendingBgmChange(), -1);
    EXPECT_EQ(GetSoundEffectManagerState().soundMode, 0);
}

TEST(EffectObjectScreen, ScriptWordsTravelWithTheBattleImage)
{
    EffScripts s;
    CBtlStatusStack_Auto current(s.P(1));
    s.Call("BMvEff.SetObjectRender({ type = 1 })");
    s.Call("BMvEff.SetBgColor({ color = 0x123456 })");
    s.Call("BMvEff.GuardSP_Set({ val = 300 })");
    const std::vector<uint8_t> image = s.battle.world.SaveState();
    // The three words are overwritten with other values after saving, so the checks below can only
    // succeed if the load really brings them back.
    s.Call("BMvEff.SetObjectRender({ type = 0 })");
    s.Call("BMvEff.SetBgColor({ color = 0 })");
    s.Call("BMvEff.GuardSP_Set({ val = 1 })");
    ASSERT_TRUE(s.battle.world.LoadState(image));
    EXPECT_EQ(s.battle.world.scriptWords.renderMode.mode, 1);
    EXPECT_EQ(s.battle.world.scriptWords.stageColours.bgColour, 0x123456);
    // Only the low byte of the guard value survives: 300 - 256 = 44.
    EXPECT_EQ(s.Call("BMvEff.GuardSP_Get()"), 300 & 0xFF);
    s.battle.world.scriptWords.bgNumber = 12;
    EXPECT_EQ(s.Call("BMvEff.BG_GetNum()"), 12);
}

}  // namespace

namespace {

// The sample fighters; the spark the throw makes is pattern 5.
struct SampleThrowMatch : SampleMatch {
    // Answers the first active effect that plays pattern 5, or null if there is none. List slots
    // can be empty, so the pointer is tested before its state is read.
    PL_EFFECT* Spark()
    {
        for (int i = 0; i < b.world.effectList.count; ++i) {
            PL_EFFECT* e = b.world.effectList.At(i);
            if (e && e->IsActive() && e->player.pattern == 5) return e;
        }
        return nullptr;
    }
};

TEST(SampleThrowScenario, GrabStopCarryAndReleaseIntoTheLaunchVector)
{
    SampleThrowMatch m;
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    m.Request(0, "Mv_Throw");
    int frame = 0;
    // Stops at the frame of the grab. The limit of 40 makes a grab that never comes fail at the
    // next check instead of looping forever.
    for (; frame < 40 && a.linked != v.id; ++frame) BattleFrameStep({1, 0, 0});
    ASSERT_EQ(a.linked, v.id) << "the grab box never seized the enemy";
    EXPECT_NE(v.held, 0);
    EXPECT_EQ(a.currentMove.name, "Mv_Throw");

    // The spark stands between the two, made by the script at the grab.
    PL_EFFECT* spark = m.Spark();
    ASSERT_NE(spark, nullptr);
    EXPECT_GT(chara::WorldX(*spark), chara::WorldX(a));
    // One pixel, 128 units, of tolerance on the enemy's side.
    EXPECT_LT(chara::WorldX(*spark), chara::WorldX(v) + 128);

    // The stop holds everything but the thrower: the spark's playback stands, the carry counts on.
    ASSERT_FALSE(m.b.world.stopList.entries.empty());
    // Both values are taken before the four frames below, which have to fit inside the stop: the
    // spark must stand still while the thrower's counter moves on.
    const auto sparkTicks = spark->player.ticks;
    const int32_t carried = a.GetPatternVariable(0);
    for (int i = 0; i < 4; ++i) BattleFrameStep({1, 0, 0});
    EXPECT_EQ(spark->player.ticks, sparkTicks);
    EXPECT_GT(a.GetPatternVariable(0), carried);
    // The held fighter is carried 50 pixels in front of the thrower.
    EXPECT_EQ(chara::WorldX(v), chara::WorldX(a) + 50 * 128);

    for (int i = 0; i < 30 && a.linked == v.id; ++i) BattleFrameStep({1, 0, 0});
    EXPECT_EQ(a.linked, 0u);
    EXPECT_EQ(v.held, 0);
    EXPECT_TRUE(m.b.world.stopList.entries.empty());
    EXPECT_NE(spark->player.ticks, sparkTicks) << "the spark plays again once the stop is over";
    // The release asked for the launch vector's reaction on the thrown fighter.
    const BOUND_RECORD& r = v.knockRequest.words[kBoundWordRequestFlag] != 0 ? v.knockRequest : v.knockState;
    // r is the knock request while it still waits and the running knock state once the reaction
    // has taken it, so the check does not depend on which frame that happens.
    EXPECT_EQ(r.words[kBoundWordStatus], 1);
    EXPECT_EQ(v.scriptWords.throwReleasePattern, 16) << "the launch's falling pattern";
    // The release also sets off a camera focus, so the first focus element must have left its idle
    // state.
    EXPECT_EQ(m.b.world.camera.focus1.state != CBtlFocusCamera_Element::kIdle, true);
}

// A rollback in the middle of the throw: the frames simulated again give the same battle images.
TEST(SampleThrowScenario, FramesSimulatedAgainMatchByteForByte)
{
    SampleThrowMatch m;
    m.Request(0, "Mv_Throw");
    for (int frame = 0; frame < 40 && m.b.P(0).linked == 0; ++frame) BattleFrameStep({1, 0, 0});
    ASSERT_NE(m.b.P(0).linked, 0u);
    // Saved right at the grab, so the replay covers the stop, the carry and the release. State
    // that is missing from the image would show up as a difference in some later frame.
    const std::vector<uint8_t> saved = m.b.world.SaveState();
    std::vector<std::vector<uint8_t>> first;
    for (int i = 0; i < 24; ++i) {
        BattleFrameStep({1, 0, 0});
        first.push_back(m.b.world.SaveState());
    }
    ASSERT_TRUE(m.b.world.LoadState(saved));
    for (int i = 0; i < 24; ++i) {
        BattleFrameStep({1, 0, 0});
        // Both passes step with the same inputs, so each image must be equal byte for byte. The
        // plain comparison inside EXPECT_TRUE keeps a failure message to the frame number instead
        // of printing two whole images.
        EXPECT_TRUE(m.b.world.SaveState() == first[size_t(i)]) << "frame " << i;
    }
    EXPECT_EQ(m.b.P(0).linked, 0u) << "the throw was released again";
}

// The thrown fighter's reaction runs through the sample's bound move: the launch takes effect,
// the fighter lands lying down and, when the down step runs out, gets up into neutral.
TEST(SampleThrowScenario, TheThrownFighterIsKnockedDownAndGetsUp)
{
    SampleThrowMatch m;
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    m.Request(0, "Mv_Throw");
    // Waits for the bound move itself and not for the release, because the request is only taken
    // over once that move starts.
    for (int frame = 0; frame < 80 && v.currentMove.name != "Mv_Bound"; ++frame) BattleFrameStep({1, 0, 0});
    ASSERT_EQ(v.currentMove.name, "Mv_Bound");
    EXPECT_EQ(v.knockRequest.words[kBoundWordRequestFlag], 0) << "the bound move took the request";
    EXPECT_EQ(v.knockState.words[kBoundWordStatus], 1);
    EXPECT_LT(v.knockMotion.vy, 0) << "launched upward";
    bool airborne = false, down = false;
    int frame = 0;
    // Runs on until the fighter has lain down and has also left the bound move; either condition
    // alone could end the loop too early. The frame limit catches a fighter that never gets up.
    for (; frame < 400 && (v.currentMove.name == "Mv_Bound" || !down); ++frame) {
        BattleFrameStep({1, 0, 0});
        // Both marks are sticky, since being in the air and lying down are passing states that are
        // over when the loop ends. Up is negative, so a world y below 0 means airborne.
        airborne = airborne || chara::WorldY(v) < 0;
        down = down || (v.knockState.words[kBoundWordStep] == 1 && v.knockState.words[kBoundWordDown] != 0);
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(down) << "the second step lies down";
    EXPECT_EQ(v.currentMove.name, "Mv_Neutral") << "got up after " << frame << " frames";
    EXPECT_EQ(chara::WorldY(v), 0);
    EXPECT_EQ(a.currentMove.name, "Mv_Neutral");
}

// The round's result motions come from the sample move table: the round's winner plays its win,
// the other its lose motion, and each marks its round end once the motion has played.
TEST(SampleThrowScenario, ResultMotionsPlayAndEndTheRound)
{
    SampleThrowMatch m;
    // The result has to be in place before the requests, because it decides which of the two
    // motions each fighter gets.
    m.b.world.roundFlow.winType = 1;
    m.b.world.roundFlow.winnerSide = 0;
    ASSERT_TRUE(chara::RequestResultMove(m.b.P(0)));
    ASSERT_TRUE(chara::RequestResultMove(m.b.P(1)));
    EXPECT_EQ(m.b.P(0).currentMove.name, "Mv_Win");
    EXPECT_EQ(m.b.P(1).currentMove.name, "Mv_Lose");
    // The bit must still be clear here, or the check after the 60 frames would not prove that
    // playing the motion set it.
    EXPECT_EQ(m.b.P(0).roundEndFlags & 2, 0);
    for (int frame = 0; frame < 60; ++frame) BattleFrameStep({1, 0, 0});
    EXPECT_EQ(m.b.P(0).roundEndFlags & 2, 2);
    EXPECT_EQ(m.b.P(1).roundEndFlags & 2, 2);
}

// A guarded hit's push runs through the sample's guard move: the guard takes the push, and when
// the push has run out the fighter is back in neutral with its guard cleared.
TEST(SampleThrowScenario, AGuardPushEndsInNeutral)
{
    SampleThrowMatch m;
    PLAYER_DATA& v = m.b.P(1);
    HIT_VECTOR_REQUEST request;
    request.vector = 0;
    request.Apply(v);
    // Written after Apply has filled the request and before the bound move starts, so that the
    // move finds a guarded hit and goes to the guard instead of a knock-back.
    v.knockRequest.words[kBoundWordGuard] = 1;
    chara::StartBoundMove(v);
    BattleFrameStep({1, 0, 0});
    ASSERT_EQ(v.currentMove.name, "Mv_Guard");
    EXPECT_EQ(v.guardFlag, 1);
    EXPECT_TRUE(chara::IsInKnockBack(v));
    // Taken one frame into the guard, so the final comparison measures movement during the guard
    // move itself.
    const int32_t x = chara::WorldX(v);
    int frame = 0;
    for (; frame < 60 && v.currentMove.name == "Mv_Guard"; ++frame) BattleFrameStep({1, 0, 0});
    EXPECT_EQ(v.currentMove.name, "Mv_Neutral") << frame;
    EXPECT_EQ(v.guardFlag, 0);
    EXPECT_FALSE(chara::IsInKnockBack(v));
    EXPECT_NE(chara::WorldX(v), x) << "the push moved the guard";
}

}  // namespace
