/*
 * Runs the "BtlMvStd" script functions against a synthetic battle and checks both what scripts
 * read back and what the engine objects hold afterwards. Each test builds a `BoundScripts`, makes
 * a player current with a `CBtlStatusStack_Auto`, plants a knock-back request or writes the state
 * words directly, then evaluates script text through `Call` or `Text`. Scripts act on the object
 * on top of the status stack, so that guard has to be alive while they run. The vector table is
 * installed globally by the fixture's constructor and released by its destructor.
 */
#include "code/sqfunccpp/btlmvstd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

using namespace battletest;

// A battle with the move-script tables and the standard bound functions in a VM of its own, and a
// vector table: status 0 "Blow" (two steps, finalize moves named), status 1 "Push" (one step, no
// finalize names). Row 1 moves back and up.
struct BoundScripts {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    BoundScripts()
    {
        RegisterMoveStdScriptApi(squirrel.GetVM());
        RegisterMoveTableScriptApi(squirrel.GetVM());
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        // Row 0 stays all default, so a motion of -600 or -1500 in a test can only come from row
        // 1, which both statuses reach through `vector_num`.
        table->set->rows = {BTLVECTOR{}, BTLVECTOR{-600, 10, -1500, 100, 0, 0}};
        BTLVECTORSTEP step;
        step.vector_num = 1;
        step.vector_time = 12;
        step.hitPatternNumber = 1;
        step.ukemitime = 9;
        step.ground_ukemi_num = 2;
        BTLVECTORSTATUS blow;
        blow.name = "Blow";
        blow.power = 300;
        blow.Finalize_Hit = "Mv_Down";
        blow.Finalize_Guard = "Mv_GuardEnd";
        blow.tbl = {step, step};
        BTLVECTORSTATUS push;
        push.number = 1;
        push.name = "Push";
        push.tbl = {step};
        table->set->statuses = {blow, push};
        // The table is built by hand and not read from a file, so the loaded mark is set here too.
        table->loaded = 1;
        SetVectorTable(std::move(table));
    }
    ~BoundScripts() { ReleaseVectorTable(); }
    int Call(const std::string& expression)
    {
        // The `<-` operator creates the root slot or overwrites it, so one fixture can evaluate
        // many expressions. The default -999 keeps a missing result apart from a real 0.
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
    std::string Text(const std::string& expression)
    {
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        const Sqrat::Object v = Sqrat::RootTable(squirrel.GetVM()).GetSlot("Result");
        // Null gets a text of its own, so a null name and an empty one give different answers.
        return v.GetType() == OT_STRING ? v.Cast<std::string>() : v.IsNull() ? "(null)" : "(other)";
    }
    // A hit's knock-back request for status `vector`, as the hit processing leaves it.
    void Request(CHARA_DATA& o, int32_t vector)
    {
        HIT_VECTOR_REQUEST request;
        request.vector = vector;
        request.Apply(o);
    }
};

TEST(BoundStatusScripts, SetBoundStatusStartsThePendingKnockBackUnlessHeld)
{
    BoundScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    EXPECT_EQ(s.Call("BtlMvStd.SetBoundStatus()"), 0);  // no current object: nothing happens
    CBtlStatusStack_Auto current(p);
    s.Request(p, 0);
    // A request that is only pending does not yet read as done.
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().isDone"), 0);
    s.Call("BtlMvStd.SetBoundStatus()");
    // Starting the knock-back uses the request up: its words are back at those of a fresh record.
    EXPECT_EQ(p.knockRequest.words, BOUND_RECORD{}.words);
    EXPECT_EQ(p.knockState.words[kBoundWordStatus], 0);
    EXPECT_EQ(p.knockState.words[kBoundWordVectorState], 2);
    EXPECT_EQ(p.knockMotion.vy, -1500);  // the engine started the step's motion
    EXPECT_EQ(p.player.pattern, 1);      // and its reaction pattern
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().isBound"), 1);
    EXPECT_EQ(s.Text("BtlMvStd.GetBoundStatus().Name"), "Blow");
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().GetPower()"), 300);
    // 12 is the `vector_time` of the step.
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().GetCountMax()"), 12);
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().GetVecY()"), -1500);

    // Held: the record is taken over, the engine does not start it.
    PLAYER_DATA& q = s.battle.P(1);
    // Pushed above `p`, so from here the scripts act on `q` although `current` is still alive.
    CBtlStatusStack_Auto other(q);
    q.held = 9;
    s.Request(q, 0);
    // Set again after the request, so the hold is in force when the script runs whatever `Apply`
    // did to it.
    q.held = 9;
    s.Call("BtlMvStd.SetBoundStatus()");
    EXPECT_EQ(q.knockState.words[kBoundWordStatus], 0);
    EXPECT_EQ(q.knockMotion.vy, 0);
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().isCapture"), 1 | 2);
    // A guard push always starts, and marks the guard.
    q.held = 0;
    s.Request(q, 1);
    s.Call("BtlMvStd.SetGuardStatus()");
    EXPECT_EQ(q.guardFlag, 1);
    // A guard push reads 2 here, where the hit above read 1.
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().isBound"), 2);
    EXPECT_EQ(q.knockMotion.vx, -600);
}

TEST(BoundStatusScripts, StatusRecordsWithoutARowOrObject)
{
    BoundScripts s;
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().IsDone()"), 0);
    EXPECT_EQ(s.Text("BtlMvStd.GetBoundStatus().Name"), "(null)");
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    // The state words are written directly, without a request, to reach a status number that the
    // two-row table cannot supply. The number still reads back as 40; only the name turns null.
    p.knockState.words[kBoundWordVectorState] = 2;
    p.knockState.words[kBoundWordStatus] = 40;  // no such row
    EXPECT_EQ(s.Text("BtlMvStd.GetBoundStatus().GetName()"), "(null)");
    EXPECT_EQ(s.Call("BtlMvStd.GetBoundStatus().GetNum()"), 40);
    // A script may write the name; the engine never reads it back.
    EXPECT_EQ(s.Text("(function() { local b = BtlMvStd.GetBoundStatus(); b.Name = \"x\"; return b.Name; })()"), "x");

    struct Case {
        const char* args;
        int done, vectime, failed, count, power;
    };
    // The arguments are a status and a step. "Blow" has two steps, so step 1 is the last valid
    // one, while -1 and 2 fall just outside. The other rows name statuses the table lacks. A
    // failed lookup has to give 0 in each field, power included, although power belongs to the
    // status and not to the step.
    const Case cases[] = {
        {"0, 1", 1, 12, 9, 2, 300},
        {"0, -1", 0, 0, 0, 0, 0},
        {"0, 2", 0, 0, 0, 0, 0},
        {"-1, 0", 0, 0, 0, 0, 0},
        {"16777215, 0", 0, 0, 0, 0, 0},
        {"7, 0", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string v = std::string("BtlMvStd.GetBoundVectorStatus(") + c.args + ")";
        EXPECT_EQ(s.Call(v + ".IsDone()"), c.done) << c.args;
        EXPECT_EQ(s.Call(v + ".GetVectime()"), c.vectime) << c.args;
        EXPECT_EQ(s.Call(v + ".GetUkemifailedtime()"), c.failed) << c.args;
        EXPECT_EQ(s.Call(v + ".GetUkeminum_g()"), c.count) << c.args;
        EXPECT_EQ(s.Call(v + ".GetPower()"), c.power) << c.args;
    }
}

TEST(BoundStatusScripts, FinalizeChoosesTheRowsMoveOrNeutral)
{
    struct Case {
        const char* call;
        int32_t status, state;
        const char* next;
    };
    // "Blow" names its moves and "Push" leaves them empty, which gives the neutral move when the
    // state is 2 for a bound or 1 for a guard. In the last row the state is right but there is no
    // status, so no move may be set.
    const Case cases[] = {
        {"SetBoundFinalize", 0, 2, "Mv_Down"},
        {"SetGuardFinalize", 0, 1, "Mv_GuardEnd"},
        {"SetBoundFinalize", 1, 2, "Mv_Neutral"},
        {"SetGuardFinalize", 1, 1, "Mv_Neutral"},
        {"SetGuardFinalize", 1, 3, ""},  // no name, state 3: nothing
        {"SetBoundFinalize", 1, 0, ""},
        {"SetBoundFinalize", int32_t(kNoVectorStatus), 2, ""},
    };
    for (const Case& c : cases) {
        // A new battle for each case, since a pending move left by one case would hide that the
        // next one sets nothing.
        BoundScripts s;
        PLAYER_DATA& p = s.battle.P(0);
        CBtlStatusStack_Auto current(p);
        p.knockState.words[kBoundWordStatus] = c.status;
        p.knockState.words[kBoundWordVectorState] = c.state;
        s.Call(std::string("BtlMvStd.") + c.call + "()");
        EXPECT_EQ(p.pendingMove.name, c.next) << c.call << " " << c.status << " " << c.state;
    }
}

TEST(BoundStatusScripts, ClearGuardKeepsThePushMomentumOnlyInTheAir)
{
    BoundScripts s;
    PLAYER_DATA& p = s.battle.P(0);
    CBtlStatusStack_Auto current(p);
    for (const bool air : {false, true}) {
        // Reset in each pass, because the air pass adds to it: 100 - 600 = -500 across and 0 -
        // 1500 = -1500 up. On the ground the push is dropped and 100 stays.
        p.ownMotion = BTLVECTOR{100, 0, 0, 0, 0, 0};
        s.Request(p, 1);
        s.Call("BtlMvStd.SetGuardStatus()");
        // The position is overridden after the push has started and before `ClearGuard`, which is
        // the call whose result depends on it.
        if (air) p.overrides.posStatus = {1, 0, 0, 30};
        else p.overrides.posStatus.Clear();
        s.Call("BtlMvStd.ClearGuard()");
        EXPECT_EQ(p.ownMotion.vx, air ? 100 - 600 : 100) << air;
        EXPECT_EQ(p.ownMotion.vy, air ? -1500 : 0) << air;
        EXPECT_FALSE(p.knockMotion.IsMoving());
        EXPECT_EQ(p.guardFlag, 0);
        EXPECT_FALSE(chara::IsInKnockBack(p));
    }
    // The same player goes through the bound pair, showing that `ClearBound` also ends the state
    // and stops the motion.
    s.Request(p, 0);
    s.Call("BtlMvStd.SetBoundStatus()");
    s.Call("BtlMvStd.ClearBound()");
    EXPECT_FALSE(chara::IsInKnockBack(p));
    EXPECT_FALSE(p.knockMotion.IsMoving());
    EXPECT_EQ(s.Call("BtlMvStd.CheckJud6Data(1)"), 0);
    EXPECT_EQ(s.Call("BtlMvStd.IsFileAlive(\"no/such/file.txt\")"), 0);
}

}  // namespace
