/*
 * Exercises move changes and move events on a synthetic battle, then the round-start script on a
 * real Squirrel VM. A move test queues a request by name, lets ApplyMoveRequest turn it into the
 * current move, and checks both the object's fields and the events a recording host saw.
 * RunMoveEvent is driven directly, with the finalize or erase word of the current move set by
 * hand. The script tests build a fresh VM for each case and read their result back from its root
 * table.
 */
#include "code/btlfunc/objects/btlscriptevent.h"

#include <gtest/gtest.h>

#include "code/btlfunc/hits/btlcomboscale.h"

#include <cstring>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/btlfunc/hits/btlcombo.h"

using namespace battletest;

namespace {

// A host that records "event:move" and what the status stack held during the call.
class MoveHost : public ScriptedHost {
public:
    // The three vectors grow together, so the same index in each describes one event call.
    std::vector<std::string> calls;
    std::vector<const CHARA_DATA*> stackTops;
    std::vector<size_t> depths;

    bool CallMoveEvent(CHARA_DATA& o, std::string_view event) override
    {
        // The name is read at call time, which shows whether an event ran before or after
        // currentMove was replaced.
        calls.push_back(std::string(event) + ":" + o.currentMove.name);
        stackTops.push_back(BattleStatusStack().Current());
        depths.push_back(BattleStatusStack().Depth());
        if (onEvent) onEvent(o, event);
        return true;
    }
};

// A battle wired to the recorder. The destructor must unhook both objects: members die before the
// base class, so the world would otherwise hold dangling references during the base's teardown.
struct EventBattle : SyntheticBattle {
    MoveHost host;
    RecordingServices services;
    EventBattle()
    {
        world.SetScriptHost(&host);
        world.ConnectServices(services);
    }
    ~EventBattle()
    {
        world.SetScriptHost(nullptr);
        world.ResetServices();
    }
};

void Request(CHARA_DATA& o, const char* name)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(chara::RequestMove(o, name, 0));
}

} // namespace

// Each guard's entry goes away at its closing brace, so Current() falls back from b to a and then
// to null.
TEST(StatusStack, GuardsNestAndEmptyAfterwards)
{
    CBtlStatusStack stack;
    PLAYER_DATA a, b;
    {
        CBtlStatusStack_Auto outer(stack, {&a, 0});
        EXPECT_EQ(stack.Current(), &a);
        {
            CBtlStatusStack_Auto inner(stack, {&b, 0});
            EXPECT_EQ(stack.Current(), &b);
            EXPECT_EQ(stack.Depth(), 2u);
        }
        EXPECT_EQ(stack.Current(), &a);
    }
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Current(), nullptr);
    stack.Pop();  // popping an empty stack is harmless
    EXPECT_TRUE(stack.Empty());
}

TEST(MoveChange, LeavesOldMoveThenInitsNewOneWithTheObjectOnTheStack)
{
    EventBattle b;
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "Mv_Neutral";
    // Starting as finalized gives the later check for 0 its meaning: the change must reset this
    // word.
    p.currentMove.words[kMoveFinalizeWord] = kFinalized;
    // The new move takes the next serial, hence the 42 expected below.
    b.world.moveSerial = 41;
    Request(p, "Mv_Attack");
    // With false the call only reports the pending request: it stays queued for the next call, and
    // the single pair of events below shows that none ran here.
    EXPECT_TRUE(chara::ApplyMoveRequest(p, false));
    ASSERT_TRUE(chara::ApplyMoveRequest(p, true));

    EXPECT_EQ(b.host.calls, (std::vector<std::string>{"LastUpdate:Mv_Neutral", "Init:Mv_Attack"}));
    for (const CHARA_DATA* top : b.host.stackTops) EXPECT_EQ(top, &p);
    EXPECT_TRUE(BattleStatusStack().Empty());
    EXPECT_EQ(p.previousMove.name, "Mv_Neutral");
    EXPECT_EQ(p.currentMove.name, "Mv_Attack");
    EXPECT_EQ(p.currentMove.words[kMoveFinalizeWord], 0);
    EXPECT_TRUE(p.pendingMove.name.empty());
    EXPECT_EQ(p.moveUniqueId, 42);
    EXPECT_FALSE(chara::ApplyMoveRequest(p, true));  // nothing pending any more
}

TEST(MoveChange, SerialSkipsZero)
{
    // Adding 1 to -1 would give 0, so the result moves on to 1; INT32_MAX wraps to INT32_MIN
    // instead of overflowing.
    const struct { int32_t from, to; } cases[] = {{-1, 1}, {0, 1}, {5, 6}, {INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(chara::NextMoveSerial(c.from), c.to) << c.from;
}

// The name "..." deactivates an effect, while a fighter given the same request stays active and
// only carries the erase flag.
TEST(MoveChange, EraseRequestErasesEffectsWithoutInit)
{
    EventBattle b;
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->currentMove.name = "Eff_Fire";
    Request(*e, "...");
    Request(b.P(1), "...");
    ASSERT_TRUE(chara::ApplyMoveRequest(*e, true));
    ASSERT_TRUE(chara::ApplyMoveRequest(b.P(1), true));
    EXPECT_FALSE(e->IsActive());
    EXPECT_TRUE(b.P(1).IsActive());
    // rfind with position 0 is a prefix test: npos means the call does not begin with "Init".
    for (const std::string& call : b.host.calls) EXPECT_EQ(call.rfind("Init", 0), std::string::npos) << call;
    EXPECT_TRUE(b.P(1).currentMove.IsErase());
}

TEST(MoveChange, ChildEffectsThatEndWithTheMoveGoFirst)
{
    EventBattle b;
    PLAYER_DATA& p = b.P(0);
    PL_EFFECT* keep = SpawnEffect(b.world, p, b.data.get(), 4, false);
    PL_EFFECT* ends = SpawnEffect(b.world, p, b.data.get(), 4, false);
    ASSERT_TRUE(keep && ends);
    AddChild(p, *keep);
    AddChild(p, *ends);
    // This value is the only difference set up between the two children, so it decides which one
    // ends with the parent's move.
    ends->processFlags = 2;
    p.currentMove.name = "Mv_Neutral";
    Request(p, "Mv_Attack");
    chara::ApplyMoveRequest(p, true);
    EXPECT_TRUE(keep->IsActive());
    EXPECT_FALSE(ends->IsActive());
    // The first recorded event is the parent's, so ending the child put no event ahead of it.
    EXPECT_EQ(b.host.calls[0], "LastUpdate:Mv_Neutral");
}

TEST(MoveEvents, FinalizeAndFrameUpdateFollowTheFinalizeState)
{
    EventBattle b;
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "Mv_Attack";
    struct Case {
        int32_t state;
        std::vector<std::string> calls;
        int32_t stateAfter;
    };
    // State 1 turns the requested FrameUpdate into a single Finalize and advances to 255, where no
    // event runs any more.
    const Case cases[] = {
        {0, {"FrameUpdate:Mv_Attack"}, 0},
        {1, {"Finalize:Mv_Attack"}, 255},
        {255, {}, 255},
    };
    for (const Case& c : cases) {
        b.host.calls.clear();
        p.currentMove.words[kMoveFinalizeWord] = c.state;
        chara::RunMoveEvent(p, "FrameUpdate");
        EXPECT_EQ(b.host.calls, c.calls) << c.state;
        EXPECT_EQ(p.currentMove.words[kMoveFinalizeWord], c.stateAfter) << c.state;
    }
}

// The finalize state advances even if the script has no such function; otherwise the move would
// stay in the requested state.
TEST(MoveEvents, MissingFinalizeStillMarksTheMoveFinalized)
{
    SyntheticBattle b;  // the null host: every event is missing
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "Mv_Attack";
    p.currentMove.words[kMoveFinalizeWord] = kFinalizeRequested;
    chara::RunFinalize(p);
    EXPECT_EQ(p.currentMove.words[kMoveFinalizeWord], kFinalized);
}

TEST(MoveEvents, EraseFlagSkipsEventsButReportsPendingRequest)
{
    EventBattle b;
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "...";
    // Writing the name directly does not set the flag, so the test sets the word itself.
    p.currentMove.words[CMvRequest::kEraseWord] = 1;
    Request(p, "Mv_Next");
    // True here comes from the queued "Mv_Next", as no event was called.
    for (const char* event : {"Update", "FrameUpdate", "HitInterrupt"}) EXPECT_TRUE(chara::RunMoveEvent(p, event));
    EXPECT_TRUE(b.host.calls.empty());
}

TEST(MoveChange, StartCorrectionArmsThenLowersTheComboRate)
{
    struct Case {
        int16_t mode, value;
        int32_t rate;
        int16_t modeAfter;
        int32_t rateAfter, last;
    };
    // Mode -3 only steps to -2. Mode -2 with a value lowers the rate to the smaller of the two and
    // records the value: 50 against 80 gives 50, 90 against 80 leaves 80 but still records 90.
    // Mode 5 is just cleared to 0.
    const Case cases[] = {
        {-3, 50, 100, -2, 100, 0},  // armed for the next move start
        {-2, 50, 80, 0, 50, 50},
        {-2, 90, 80, 0, 80, 90},
        {-2, 70, 0, 0, 70, 70},     // a rate of 0 counts as 100
        {-2, 0, 80, 0, 80, 0},      // no value: only cleared
        {5, 50, 80, 0, 80, 0},
    };
    for (const Case& c : cases) {
        PLAYER_DATA o;
        o.startCorrectTiming = {c.mode, c.value};
        COMBO_SUMMARY side;
        side.rate = c.rate;
        side.rateValue = 0;
        chara::ApplyStartCorrection(o, side);
        EXPECT_EQ(o.startCorrectTiming[0], c.modeAfter) << c.mode << "," << c.value;
        EXPECT_EQ(side.rate, c.rateAfter) << c.mode << "," << c.value;
        EXPECT_EQ(side.rateValue, c.last) << c.mode << "," << c.value;
    }
}

TEST(MoveChange, MoveThatHitInAComboIsRemembered)
{
    EventBattle b;
    PLAYER_DATA& p = b.P(0);
    // The combo state is reset on both sides of the test so that the combo started here cannot
    // leak into others.
    ResetComboDisplay();
    SideComboSummary(p).AddHit(1, {}, true);  // the side's combo runs
    struct Case {
        int16_t hits;
        int32_t frames;
        bool remembered;
    };
    // Both conditions are needed: at least one hit, and a frame count for which 4 is enough and 3
    // is not.
    const Case cases[] = {{1, 4, true}, {1, 3, false}, {0, 10, false}};
    for (const Case& c : cases) {
        // Without this, the "Mv_Punch" remembered by the first case would still be found in the
        // next ones.
        p.usedMoves.Clear();
        p.currentMove.name = "Mv_Punch";
        p.attackHitCounter = c.hits;
        p.updateCounters[1] = c.frames;
        Request(p, "Mv_Kick");
        chara::ApplyMoveRequest(p, true);
        EXPECT_EQ(p.usedMoves.Contains("Mv_Punch"), c.remembered) << c.hits << "," << c.frames;
        EXPECT_EQ(p.attackHitCounter, 0);
    }
    ResetComboDisplay();
}

namespace {

// Runs a script text in the VM's root table.
bool RunText(CSquirrel& vm, const char* text)
{
    HSQUIRRELVM v = vm.GetVM();
    const SQInteger top = sq_gettop(v);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, text, SQInteger(std::strlen(text)), "round", SQFalse));
    if (ok) {
        // The root table is the one argument counted in sq_call: it becomes the script's "this",
        // so "calls <- 0" creates a root slot.
        sq_pushroottable(v);
        ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
    }
    // Drops whatever is left on the stack, such as the compiled closure that sq_call does not pop,
    // on success and failure alike.
    sq_settop(v, top);
    return ok;
}

int RootInt(CSquirrel& vm, const char* name)
{
    HSQUIRRELVM v = vm.GetVM();
    const SQInteger top = sq_gettop(v);
    // Stays -1 when the slot is missing, which differs from the expected counts of 0 and 5.
    SQInteger value = -1;
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) sq_getinteger(v, -1, &value);
    sq_settop(v, top);
    return int(value);
}

} // namespace

TEST(RoundScript, InitRoundRunsWithTheStageTableAsEnvironment)
{
    struct Case {
        const char* script;
        bool called;
        int calls;
    };
    // The function copies n without "::", so 5 arrives only if stage_bgm is its environment. The
    // other cases have a null slot, a table without the function and no slot at all; each must
    // answer false and leave calls at 0.
    const Case cases[] = {
        {"calls <- 0; stage_bgm <- { n = 5, function initround() { ::calls = n; } };", true, 5},
        {"calls <- 0; stage_bgm <- null;", false, 0},
        {"calls <- 0; stage_bgm <- { n = 5 };", false, 0},
        {"calls <- 0;", false, 0},
    };
    for (const Case& c : cases) {
        CSquirrel vm(1024);
        ASSERT_TRUE(RunText(vm, c.script)) << c.script;
        EXPECT_EQ(CallInitRoundScript(&vm), c.called) << c.script;
        EXPECT_EQ(RootInt(vm, "calls"), c.calls) << c.script;
    }
    EXPECT_FALSE(CallInitRoundScript(nullptr));
}
