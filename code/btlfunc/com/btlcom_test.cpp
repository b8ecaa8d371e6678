/*
 * Exercises the computer opponent from script text to stick and buttons. A test writes com data as
 * a few lines of Squirrel, loads it into fighter 1's controller inside a synthetic battle, and
 * then advances it in one of two ways: Decide steps the reader alone, so results are read from the
 * reader's fields, while RunComputerController goes through the whole step, so results are read
 * from the controller's outputs. The script VM, the tutorial override and the training link are
 * set through global functions, so the fixtures set them on entry and clear or replace them
 * afterwards. Draws are random, so chances are checked by counting many rolls against wide bounds,
 * and the remaining tests use weights and flags that leave one outcome.
 */
#include "code/btlfunc/com/btlcom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/com/btlcomengine.h"
#include "code/btlfunc/com/btlcomlink.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "base/bytestream.h"

namespace {

using namespace battletest;

// The delete is guarded because Squirrel raises an error when a slot to be deleted does not exist.
constexpr const char* kBase =
    "function ComBase_GlobalComTmp_Delete() { if (\"global_com_tmp\" in getroottable()) delete ::global_com_tmp; }\n"
    "const _PosState_Stand = 1; const _PosState_Air = 2; const _PosState_Crouch = 4;\n";

// A battle with the com interface in its own battle VM; fighter 1 is the computer.
struct ComBattle : SyntheticBattle {
    CSquirrel sq{2048};
    // Setting up a fixture redirects global state: the battle script VM becomes this one's, and
    // Com() finds its controller through GetBtlCom. Where a test makes a second ComBattle while
    // the first still lives, only the newest may be used from then on, and after its destructor no
    // script VM is set.
    ComBattle()
    {
        // Every test starts from fresh controllers.
        for (int slot = 0; slot < kComControllers; ++slot) {
            GetBtlCom(slot)->Release();
            GetBtlCom(slot)->dummy = COM_DUMMY_SETTINGS{};
        }
        ComTutorialOverride() = COM_TUTORIAL_OVERRIDE{};
        SetBattleScriptVM(&sq);
        // The interface goes into the VM before any script text runs, since com data functions and
        // test scripts name BCom and the _eCMF_ constants.
        RegisterComScriptApi(sq.GetVM());
        Run(kBase);
        P(1).controlByte = 1;
    }
    ~ComBattle()
    {
        // The destructor body runs before the member sq is destroyed, so skills that hold
        // references to script functions are released while their VM still exists.
        ReleaseAllBtlCom();
        SetBattleScriptVM(nullptr);
    }
    int Run(const std::string& text) { return sq.LoadBuffer(text.data(), int32_t(text.size()), "test"); }
    // The fallback of -999 is a number no test expects, so a variable the script failed to set
    // cannot pass for a 0.
    int RootInt(const char* name) { return SqGetIntSlot(Sqrat::RootTable(sq.GetVM()), name, -999); }
    CBtlCom& Com() { return *GetBtlCom(1); }
    CBtlComDat_Reader& R() { return *Com().reader; }
    // Hands back the load's own result, 1 for a script that ran and 0 for one that failed. The
    // slot number is written in both cases, so a test can go on with a controller whose script
    // failed.
    int Load(const std::string& text)
    {
        const int r = Com().LoadComData(text.data(), int32_t(text.size()));
        Com().playerSlot = 1;
        return r;
    }
    // One decision of fighter 1 at `level` with no stage count.
    void Decide(int level = 4)
    {
        // The level is written before each decision, so a level a test stored by hand does not
        // last past this call. The fighter is on the status stack only until the function returns,
        // when the scope object goes.
        R().level = level;
        CBtlStatusStack_Auto onStack(P(1));
        R().Decide();
    }
    // Needs a load that succeeded, because the file pointer is followed unchecked.
    const CBtlComDat_SkillSet& Set() { return *Com().file->SkillSet(); }
};

// Wraps skill tables in the global table the loader reads. List order matters: the first skill has
// index 0 and is the idle skill, and tests name the others by position. Inside ComBattle the
// member Com() hides this function; in a test body, a plain Com(...) is this one and b.Com() the
// controller.
std::string Com(const std::string& skills, int guard = 0)
{
    return "global_com_tmp <- { guardavg = " + std::to_string(guard) + ", skill_list = [" + skills + "] };";
}

// Its move names no stick and no button, so an output other than neutral must come from something
// else, such as a recovery, a stance or a guard roll.
constexpr const char* kIdle = "{ tag = \"idle\", move_list = [ { wait = 5 } ] }";

}  // namespace

TEST(ComFile, KeysDefaultsWaitFormsTagsAndFunctions)
{
    ComBattle b;
    ASSERT_EQ(b.Load(Com(std::string(kIdle) +
                             ", { tag = \"abcdefghijklmnopqrst\", checkfunc = 5, updatefunc = function() { return 0; },"
                             "    move_list = [ { wait = 30 }, { wait = [30, 10] }, { wait = [30] }, { wait = [30, 10, 99] },"
                             "                  { wait = \"30\", tag = \"second_move_tag_long\" }, {} ] }, 7",
                         40)),
              1);
    const CBtlComDat_SkillSet& set = b.Set();
    EXPECT_EQ(set.guardavg, 40);
    // The bare 7 at the end of the list still takes up a place, so the indices of the skills
    // follow the script's list even where an element is malformed.
    ASSERT_EQ(set.skills.size(), 3u);
    const CBtlComDat_Skill& s = *set.skills[1];
    // The 20 letters are cut to the first 15, and lookups compare with that stored form.
    EXPECT_EQ(TagView(s.tag), "abcdefghijklmno");
    EXPECT_FALSE(s.checkfunc.Present());  // not a function
    EXPECT_TRUE(s.updatefunc.Present());
    // Each pair is base and range. A plain number gives the base with range 0, an array gives
    // both, a one-element array leaves the range 0 and a third element is ignored. The string "30"
    // is not converted and reads as 0, as does a move without the key.
    const int expected[6][2] = {{30, 0}, {30, 10}, {30, 0}, {30, 10}, {0, 0}, {0, 0}};
    ASSERT_EQ(s.moves.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.moves[size_t(i)]->waitBase, expected[i][0]) << i;
        EXPECT_EQ(s.moves[size_t(i)]->waitRange, expected[i][1]) << i;
    }
    const CBtlComDat_Move& empty = *s.moves[5];
    // No special skill is -1 and not 0, unlike the stick and the flags.
    EXPECT_EQ(empty.spSkill, -1);
    EXPECT_EQ(empty.stick, 0);
    EXPECT_EQ(empty.flags, 0);
    EXPECT_EQ(s.FindMove("second_move_tag"), 4);  // found under its first 15 characters only
    EXPECT_EQ(s.FindMove("second_move_tag_long"), -1);
    EXPECT_EQ(set.FindSkill("abcdefghijklmno"), 1);
    // A non-table element leaves a skill of zeros.
    EXPECT_EQ(set.skills[2]->moves.size(), 0u);
    EXPECT_EQ(TagView(set.skills[2]->tag), "");
}

TEST(ComFile, LoadsLeaveNoEntryAndAFailingScriptLeavesTheComputerIdle)
{
    ComBattle b;
    ASSERT_EQ(b.Load(Com(kIdle)), 1);
    // Loading again replaces the skills and does not add to them: one skill, then two, gives two
    // below and not three.
    ASSERT_EQ(b.Load(Com(std::string(kIdle) + "," + kIdle)), 1);
    EXPECT_EQ(b.sq.FindScript("tutorial_com"), -1);
    EXPECT_TRUE(Sqrat::RootTable(b.sq.GetVM()).GetSlot("global_com_tmp").IsNull());
    EXPECT_EQ(b.Set().skills.size(), 2u);
    // The references kept the functions after the table went.
    ASSERT_EQ(b.Load(Com("{ move_list = [ { stick = 6, button = 1, wait = 5 } ], checkfunc = function() { return 0; } }")), 1);
    EXPECT_TRUE(b.Set().skills[0]->checkfunc.Present());

    // The words at the end are a syntax error, so the buffer does not compile and the table in
    // front of them is not built either. The controller still counts as loaded but its reader is
    // inactive, which keeps RunComputerController returning true with neutral outputs.
    EXPECT_EQ(b.Load("global_com_tmp <- { skill_list = [ { move_list = [ { stick = 6 } ] } ] }; this is not a script"), 0);
    EXPECT_EQ(b.Com().loaded, 1);
    EXPECT_EQ(b.R().active, 0);
    b.world.charaList.Build();
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(RunComputerController(b.P(1)));
        EXPECT_EQ(b.Com().stickOut, 0);
        EXPECT_EQ(b.Com().buttonsOut, 0);
    }
}

TEST(ComDecision, DrawsWeightsAndTheIdleSkill)
{
    // All weights 0 or no weight function: the all-mode draw gives the idle skill.
    ComBattle b;
    // Skill 1 has weight 0 from its function and skill 2 has no weight function, so neither can
    // win a draw.
    b.Load(Com(std::string(kIdle) +
               ", { checkfunc = function() { return 0; }, move_list = [ { stick = 6, wait = 5 } ] }"
               ", { move_list = [ { stick = 4, wait = 5 } ] }"));
    for (int frame = 0; frame < 40; ++frame) {
        b.Decide();
        EXPECT_EQ(b.R().skillIndex, 0) << frame;
    }
    // Weights in file order: a skill of weight 3 beside one of weight 1 is drawn about 3 times as
    // often; a skill of weight 0 never.
    ComBattle c;
    // Wait 0 times a move out on its first frame, so the 4000 frames hold a great many draws and
    // the counts settle near their weights.
    c.Load(Com(std::string(kIdle) +
               ", { checkfunc = function() { return 3; }, move_list = [ { stick = 6, wait = 0, flags = 1 } ] }"
               ", { checkfunc = function() { return 1; }, move_list = [ { stick = 4, wait = 0, flags = 1 } ] }"
               ", { checkfunc = function() { return -5; }, move_list = [ { stick = 2, wait = 0, flags = 1 } ] }"));
    int counts[4] = {};
    for (int frame = 0; frame < 4000; ++frame) {
        c.Decide();
        ++counts[c.R().skillIndex];
    }
    // A negative weight of -5 counts as no weight and does not lower the total of the others.
    EXPECT_EQ(counts[3], 0);
    // The bounds allow a ratio between 2 and 4 around the expected 3: with 900 draws of skill 2,
    // skill 1 must have more than 1800 and fewer than 3600.
    EXPECT_GT(counts[1], 2 * counts[2]);
    EXPECT_LT(counts[1], 4 * counts[2]);
}

TEST(ComDecision, NothingIsDecidedOrPressedWhileTheRoundIsSetUpBeforeItsIntro)
{
    ComBattle b;
    b.Load(Com("{ tag = \"idle\", move_list = [ { stick = 6, wait = 5 } ] }"));
    int32_t& intro = b.world.roundIntroState;
    intro = 2;
    // The level is set by hand because this test calls the reader's Decide directly to see its
    // return value, which the fixture's Decide drops.
    b.R().level = 4;
    {
        CBtlStatusStack_Auto onStack(b.P(1));
        EXPECT_EQ(b.R().Decide(), 0);
    }
    EXPECT_EQ(b.R().skillTime, 0) << "no decision ran";
    // A direction left over in the reader shows that Update puts out neutral during the set-up and
    // does not pass on the old stick.
    b.R().stick = 6;
    b.Com().Update();
    EXPECT_EQ(b.Com().stickOut, 0);
    EXPECT_EQ(b.Com().spSkillOut, -1);
    // Once the round call is released the computer decides again.
    intro = 1;
    {
        CBtlStatusStack_Auto onStack(b.P(1));
        EXPECT_EQ(b.R().Decide(), 1);
    }
    EXPECT_EQ(b.R().skillTime, 1);
}

TEST(ComDecision, InterruptsAcceptanceAndLotWaits)
{
    // A running skill with NoInterrupt is never cut by the interrupt draw.
    const std::string running = "{ flags = 2, checkfunc = function() { return BCom.GetStatus().GetSkill() == 0 ? 1 : 0; },"
                                " move_list = [ { stick = 6, wait = 1000 } ] }";
    // Skill flags and move flags are separate sets: on a skill, 1 lets it interrupt and 2 protects
    // it from interrupts. The weight of 1000 makes this skill the near-certain winner of a draw it
    // is allowed to enter.
    const std::string interrupt = "{ flags = 1, checkfunc = function() { return 1000; }, move_list = [ { stick = 2, wait = 1000 } ] }";
    ComBattle b;
    b.Load(Com("{ checkfunc = function() { return 0; }, move_list = [ { wait = 0, flags = 1 } ] }," + running + "," + interrupt));
    // Ending the current skill and naming index 1 as the next one starts the protected skill
    // without a draw.
    b.R().endSkill = 1;
    // The running skill starts from idle by the all-mode draw only when the interrupt one loses
    // the draw: force it by index.
    b.R().nextSkill = 1;
    for (int frame = 0; frame < 50; ++frame) {
        b.Decide();
        EXPECT_EQ(b.R().skillIndex, 1) << frame;
    }
    // Without NoInterrupt the interrupt skill takes over at once.
    ComBattle c;
    c.Load(Com("{ move_list = [ { wait = 0, flags = 1 } ] }, { move_list = [ { stick = 6, wait = 1000 } ] }," + interrupt));
    // Only skill 2 has a weight function, so once skill 1 has been forced to start, the interrupt
    // draw has a single candidate and the second decision must have switched to it.
    c.R().nextSkill = 1;
    c.Decide();
    c.Decide();
    EXPECT_EQ(c.R().skillIndex, 2);

    // Acceptance by level and stage: lotfailedavg 100 at level 4 with stage count 0 rejects
    // (100 - 10 + 20 = 110), and the rejected skill waits its scaled lot wait: 50 x 80 / 100 x 150 / 100.
    ComBattle d;
    d.Load(Com("{ move_list = [ { wait = 1000 } ] }, { lotfailedavg = 100, lotwait = 50, checkfunc = function() { return 1; },"
               " move_list = [ { stick = 6, wait = 1000 } ] }"));
    // A stage count of 0 is a real stage and scales the chances, while a fresh reader holds -1 for
    // none. Without this line the rejection and the lot wait below would come out differently.
    d.R().stageCount = 0;
    d.Decide(4);
    EXPECT_EQ(d.R().skillIndex, 0);
    // 50 x 80 / 100 is 40, and 40 x 150 / 100 is 60. The wait is counted down within the same
    // decision that sets it, so 59 is left.
    EXPECT_EQ(d.R().skillStatus->entries[1].lotWait, 60 - 1);  // set, then the frame's count-down
    // In tutorial mode nothing is scaled: lotfailedavg 0 always accepts, lot waits are 0.
    ComBattle e;
    e.Load(Com("{ move_list = [ { wait = 1000 } ] }, { lotwait = 50, checkfunc = function() { return 1; },"
               " move_list = [ { stick = 6, wait = 0, flags = 1 } ] }"));
    e.R().tutorialMode = 1;
    e.R().stageCount = 0;
    for (int frame = 0; frame < 6; ++frame) {
        e.Decide(0);
        EXPECT_EQ(e.R().skillStatus->entries[1].lotWait, 0);
    }
}

TEST(ComDecision, MoveFlagsTimeOutsHoldsAndIdleWaits)
{
    // One row sets up move 0 of skill 1, the hit events fed in, the number of decisions and where
    // the reader must stand afterwards. Skill 1 move 1 means it went on to the next move, skill 1
    // move 0 that it is still waiting, and skill 0 move 0 that the skill ended and the idle skill
    // took over.
    struct Case {
        const char* what;
        std::string move0;
        int32_t hitEvents;
        int frames;
        int32_t skill, move;
    };
    // The decision counts follow from the waits: the first decision starts the move, and a move of
    // wait n is left on decision n + 2, so wait 0 needs 2 decisions, wait 1 needs 3 and wait 2
    // needs 4. Flag tests that hold from the start act on decision 2, long before their wait of
    // 100 runs out.
    const Case cases[] = {
        {"time-out goes to the next move", "{ wait = 2 }", 0, 4, 1, 1},
        {"MoveEnd ends at time-out", "{ wait = 2, flags = _eCMF_MoveEnd }", 0, 4, 0, 0},
        {"wait 0 times out on its first frame", "{ wait = 0 }", 0, 2, 1, 1},
        {"HitNext after a hit", "{ wait = 100, flags = _eCMF_HitNext }", kComHitDamaged, 3, 1, 1},
        {"HitNext waits without one", "{ wait = 100, flags = _eCMF_HitNext }", 0, 5, 1, 0},
        {"GuardEnd after a guard", "{ wait = 100, flags = _eCMF_GuardEnd }", kComHitGuarded, 3, 0, 0},
        {"DamageEnd not after a guard", "{ wait = 100, flags = _eCMF_DamageEnd }", kComHitGuarded, 2, 1, 0},
        {"ThroughEnd turns next into end", "{ wait = 1, flags = _eCMF_ThroughEnd }", 0, 3, 0, 0},
        {"ThroughEnd after a hit goes on", "{ wait = 1, flags = _eCMF_ThroughEnd }", kComHitDamaged, 3, 1, 1},
        {"GroundNext while standing", "{ wait = 100, flags = _eCMF_GroundNext }", 0, 2, 1, 1},
        {"AirEnd not while standing", "{ wait = 100, flags = _eCMF_AirEnd }", 0, 3, 1, 0},
        {"MoveableNext when free", "{ wait = 100, flags = _eCMF_MoveableNext }", 0, 2, 1, 1},
        {"MovedisableEnd not when free", "{ wait = 100, flags = _eCMF_MovedisableEnd }", 0, 3, 1, 0},
        {"EnemyGroundEnd", "{ wait = 100, flags = _eCMF_EnemyGroundEnd }", 0, 2, 0, 0},
        {"NoHitstopNext", "{ wait = 100, flags = _eCMF_NoHitstopNext }", 0, 2, 1, 1},
        {"a later test overrides an earlier", "{ wait = 100, flags = _eCMF_GroundNext | _eCMF_GroundEnd }", 0, 2, 0, 0},
        {"NmCancelEnd while free", "{ wait = 100, flags = _eCMF_NmCancelEnd }", 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        ComBattle b;
        // The second move waits 1000 frames, so a reader that reaches it stays there until the
        // check.
        b.Load(Com("{ move_list = [ { wait = 1000 } ] }, { move_list = [ " + c.move0 + ", { wait = 1000 } ] }"));
        b.Com().dataFlag = 0;  // no continuation draws
        b.R().nextSkill = 1;
        for (int frame = 0; frame < c.frames; ++frame) {
            // The event is added before each decision, so every decision of the row sees it and
            // not just the first.
            b.R().hitEvents |= c.hitEvents;
            b.Decide();
        }
        EXPECT_EQ(b.R().skillIndex, c.skill) << c.what;
        EXPECT_EQ(b.R().moveIndex, c.move) << c.what;
    }

    // Stick and buttons are pressed for one frame unless held; -65536 keeps the current ones.
    ComBattle h;
    h.Load(Com("{ move_list = [ { wait = 1000 } ] }, { move_list = ["
               " { stick = 6, button = 1, wait = 2 },"
               " { stick = 3, button = 4, wait = 3, flags = _eCMF_StickHold | _eCMF_ButtonHold },"
               " { stick = -65536, button = -65536, sp_skill = 100, wait = 2 }, { wait = 1000 } ] }"));
    h.Com().dataFlag = 0;
    h.R().nextSkill = 1;
    std::vector<std::vector<int32_t>> seen;
    for (int frame = 0; frame < 8; ++frame) {
        h.Decide();
        seen.push_back({h.R().stick, h.R().buttons, h.R().spSkill});
    }
    // The first move starts on frame 1 and presses 6 and button 1 for that frame only. With wait 2
    // it is left on frame 4, where the holding move starts and presses 3 and 4 through frame 7.
    // The third move starts on frame 8 and keeps that stick and those buttons while adding its
    // special skill.
    const std::vector<std::vector<int32_t>> expected = {{6, 1, -1}, {0, 0, -1}, {0, 0, -1}, {3, 4, -1}, {3, 4, -1},
                                                        {3, 4, -1}, {3, 4, -1}, {3, 4, 100}};
    EXPECT_EQ(seen, expected);

    // The idle skill's waits follow the level: none at levels 2-4, 20-39 frames at level 0.
    for (int level : {0, 2}) {
        ComBattle w;
        // Both moves ask for 500 frames, so a wait of 0 or of 20 to 39 can only come from the
        // level and not from the data.
        w.Load(Com("{ move_list = [ { wait = 500 }, { wait = 500 } ] }"));
        w.Decide(level);
        if (level == 0) {
            EXPECT_GE(w.R().moveWait, 20);
            EXPECT_LT(w.R().moveWait, 40);
        } else {
            EXPECT_EQ(w.R().moveWait, 0);
        }
    }
}

TEST(ComDecision, EmptySkillsAndIndicesOutsideTheListsKeepTheIdleSkill)
{
    ComBattle b;
    b.Load(Com("{ move_list = [ { stick = 6, wait = 1000 } ] }, { move_list = [] },"
               " { updatefunc = function() { BCom.Move_Jump(57); }, move_list = [ { wait = 1000 } ] },"
               " { updatefunc = function() { BCom.Move_Jump(-7); }, move_list = [ { wait = 1000 } ] }"));
    b.Com().dataFlag = 0;
    // The four starts go wrong in different ways: an empty move list, a jump past the last move, a
    // jump to a negative index and a skill index past the list. Each must fall back to move 0 of
    // the idle skill without reading outside a list.
    for (int skill : {1, 2, 3, 44}) {
        b.R().nextSkill = skill;
        for (int frame = 0; frame < 3; ++frame) b.Decide();
        EXPECT_EQ(b.R().skillIndex, 0) << skill;
        EXPECT_EQ(b.R().moveIndex, 0) << skill;
    }
}

TEST(ComDecision, GuardRollAndComboContinuation)
{
    // The stage of -1 means no stage count, and fails is the number of failed guards put into the
    // reader before the roll. A guardavg of 0 stays without guard even with 50 of them, while at
    // 50 a count of 100 turns a chance of 0 into a guard.
    struct Case {
        int guardavg, level, stage, request, fails;
        bool guards;
    };
    // 100 always guards; 50 at level 0 on stage 0 after a hit: 25 - 25 = 0, so no guard until
    // the failures have grown past the draw.
    const Case cases[] = {{100, 0, 0, 2, 0, true}, {100, 4, 3, 1, 0, true}, {0, 4, -1, 1, 50, false},
                          {50, 0, 0, 2, 0, false}, {50, 0, 0, 2, 100, true}};
    for (const Case& c : cases) {
        ComBattle b;
        b.Load(Com(kIdle, c.guardavg));
        b.R().stageCount = c.stage;
        b.R().guardRequest = c.request;
        b.R().guardFails = c.fails;
        b.Decide(c.level);
        EXPECT_EQ(b.R().guardDecision != 0, c.guards) << c.guardavg << " level " << c.level;
        // The roll uses the request up whether or not it ends in a guard, so one attack is rolled
        // once.
        EXPECT_EQ(b.R().guardRequest, 0);
    }
    // Level 4 guards far more often than level 0 at guardavg 60.
    int guarded[2] = {};
    for (int i = 0; i < 2; ++i) {
        ComBattle b;
        b.Load(Com(kIdle, 60));
        for (int n = 0; n < 400; ++n) {
            // The request has to be made again for each roll, because the decision before cleared
            // it.
            b.R().guardRequest = 2;
            b.Decide(i == 0 ? 0 : 4);
            guarded[i] += b.R().guardDecision;
        }
    }
    EXPECT_GT(guarded[1], guarded[0] + 100);

    // Continuation: levels 3 and 4 without a stage count always go on; level 0 (70) often ends.
    for (int level : {0, 3, 4}) {
        ComBattle b;
        // Each visit to skill 1 spends one frame on move 0 and, if the continuation draw succeeds,
        // one on move 1, so counting frames on the two moves counts starts and continuations.
        b.Load(Com("{ move_list = [ { wait = 1000, flags = 1 } ] }, { checkfunc = function() { return 1; },"
                   " move_list = [ { wait = 0 }, { wait = 0, flags = 1 } ] }"));
        int reached = 0, started = 0;
        // A start and its continuation are counted on successive frames. If the loop stopped
        // between them, the equality for levels 3 and 4 would be off by one, so the number of
        // frames is not free to change.
        for (int frame = 0; frame < 600; ++frame) {
            b.Decide(level);
            if (b.R().skillIndex == 1 && b.R().moveIndex == 0) ++started;
            if (b.R().skillIndex == 1 && b.R().moveIndex == 1) ++reached;
        }
        if (level == 0) {
            // The bounds lie 15 points to each side of 70: with 200 starts, between 111 and 169
            // must reach the second move.
            EXPECT_LT(reached, started * 85 / 100);
            EXPECT_GT(reached, started * 55 / 100);
        } else {
            EXPECT_EQ(reached, started) << level;
        }
    }
}

TEST(ComScript, FunctionsOutsideAndInsideAReader)
{
    ComBattle b;
    // No decision is running here, so the reader stack is empty and the functions must cope
    // without a reader: the move calls add up to 0, the tag is empty, GetStatus reads 100 percent
    // health and UpdateSt reads 0.
    ASSERT_EQ(b.Run("Out <- BCom.Move_Jump(1) + BCom.Move_Next() + BCom.Move_End() + BCom.SetReversalID(5);"
                    "Hp <- BCom.GetStatus().GetHPP(); Tag <- BCom.GetMoveTag().len();"
                    "Made <- BCom.UpdateSt().GetHPP(); Flag <- _eCMF_ButtonHold == _eComMoveFlag_ButtonHold ? 1 : 0;"
                    "Bound <- _eComState_Bound; Core <- BMvCoreConst._eComButton_D;"),
              1);
    EXPECT_EQ(b.RootInt("Out"), 0);
    EXPECT_EQ(b.RootInt("Hp"), 100);
    EXPECT_EQ(b.RootInt("Tag"), 0);
    EXPECT_EQ(b.RootInt("Made"), 0);
    EXPECT_EQ(b.RootInt("Flag"), 1);
    EXPECT_EQ(b.RootInt("Bound"), 6);
    EXPECT_EQ(b.RootInt("Core"), 8);

    // Inside an update function: Move_End with nothing ends the skill, with 0 names the idle
    // skill, with a tag names that skill; SetReversalID(-1) answers the stored id.
    b.Load(Com("{ tag = \"idle\", move_list = [ { tag = \"still\", wait = 1000 } ] },"
               " { tag = \"probe\", updatefunc = function() {"
               "     ::Seen <- BCom.GetMoveTag(); ::Rev <- BCom.SetReversalID(101100); ::Again <- BCom.SetReversalID(-1);"
               "     if (::Mode == 1) BCom.Move_End(); else if (::Mode == 2) BCom.Move_End(\"other\");"
               "     else if (::Mode == 3) BCom.Move_Jump(\"nothing\"); else BCom.Move_End(0); },"
               "   move_list = [ { tag = \"probe_move\", wait = 1000 } ] },"
               " { tag = \"other\", move_list = [ { wait = 1000 } ] }"));
    b.Com().dataFlag = 0;
    struct Case {
        int mode, skill;
        int32_t endSkill;
    };
    // The rows are mode, skill after the second decision, and endSkill after the first. Only the
    // bare Move_End of mode 1 raises endSkill; modes 0 and 2 name a skill to go to, so it stays 0.
    // In mode 3 the tag matches no move, so the jump has no effect and the probe skill goes on.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 2, 0}, Case{3, 1, 0}}) {
        b.Run("Mode <- " + std::to_string(c.mode) + ";");
        // The named skill starts even while another is running: mode 2 leaves "other" with most of
        // its 1000 frames to go, and mode 3 still begins in the probe skill.
        b.R().nextSkill = 1;
        b.Decide();  // starts the probe skill and runs its update function
        EXPECT_EQ(b.R().endSkill, c.endSkill) << c.mode;
        b.Decide();
        EXPECT_EQ(b.R().skillIndex, c.skill) << c.mode;
    }
    EXPECT_EQ(std::string(Sqrat::RootTable(b.sq.GetVM()).GetSlot("Seen").Cast<std::string>()), "probe_move");
    EXPECT_EQ(b.RootInt("Rev"), 101100);
    EXPECT_EQ(b.RootInt("Again"), 101100);
    EXPECT_EQ(b.R().reversalId, 101100);
}

namespace {

// Answers the controller's questions about the training settings and the lesson from plain fields
// a test can change between frames. Returning false, or null for the lesson, tells it that this
// mode is not on, and the settings passed in are then left untouched.
struct LessonLink : IComTrainingLink {
    COM_DUMMY_SETTINGS dummy;
    bool training = false;
    COM_LESSON lesson;
    bool hasLesson = false;
    bool ReadDummySettings(COM_DUMMY_SETTINGS& out) override
    {
        if (!training) return false;
        out = dummy;
        return true;
    }
    const COM_LESSON* CurrentLesson() override { return hasLesson ? &lesson : nullptr; }
};

// Keeps the global link pointer valid: it is cleared in the destructor body, before the link it
// points to is destroyed.
struct LinkScope {
    LessonLink link;
    LinkScope() { SetComTrainingLink(&link); }
    ~LinkScope() { SetComTrainingLink(nullptr); }
};

}  // namespace

TEST(ComReactions, LevelChancesAndThrowEscape)
{
    ComBattle b;
    b.Load(Com(kIdle));
    int wake = 0, air = 0, ground = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        b.R().level = 4;
        b.R().RerollReactions();
        wake += b.R().wakeUpChoice != 0;
        air += b.R().airRecoveryChoice != 0;
        ground += b.R().groundRecoveryChoice != 0;
        EXPECT_EQ(b.R().rerollRequest, 0);
    }
    // Of 4000 rolls at level 4, 45 percent is 1800 and 90 percent is 3600. The tolerance of 160 is
    // several standard deviations, so chance alone hardly ever fails the test.
    EXPECT_NEAR(wake, n * 45 / 100, n / 25);
    EXPECT_NEAR(air, n * 90 / 100, n / 25);
    EXPECT_NEAR(ground, n * 90 / 100, n / 25);

    // Throw escape by the dummy setting: A and D on the held frame the setting names.
    LinkScope scope;
    scope.link.training = true;
    for (int setting : {1, 2, 3, 4, 0}) {
        ComBattle t;
        t.world.status.battleMode = 3;
        t.Load(Com(kIdle));
        scope.link.dummy = COM_DUMMY_SETTINGS{};
        scope.link.dummy.stance = 0;
        scope.link.dummy.throwEscape = setting;
        t.P(1).held = 1;
        int pressedOn = 0, drawn = -1;
        for (int frame = 1; frame <= 20 && pressedOn == 0; ++frame) {
            ASSERT_TRUE(RunComputerController(t.P(1)));
            // The timer is read after the first frame, when the escape frame has been drawn, and
            // is compared below with the frame on which the buttons came.
            if (frame == 1) drawn = t.R().throwEscapeTimer;
            // 9 is button A, 1, together with D, 8. Both must be down in the same frame to count.
            if ((t.Com().buttonsOut & 9) == 9) pressedOn = frame;
        }
        // pressedOn stays 0 if no escape came within the 20 frames. Setting 1 presses at once and
        // 0 does not press; the others press on the drawn frame, so a timer of 5 means frame 5.
        // Settings 2 and 4 may also draw 0, which means no escape, while setting 3 must press.
        if (setting == 1) EXPECT_EQ(pressedOn, 1);
        if (setting == 0) EXPECT_EQ(pressedOn, 0);
        if (setting == 3) EXPECT_EQ(pressedOn, drawn) << "drawn " << drawn;
        if (setting == 2 || setting == 4) EXPECT_EQ(pressedOn, drawn == 0 ? 0 : drawn) << setting;
    }
}

TEST(ComReactions, TrainingStancesGuardAndTutorialActions)
{
    LinkScope scope;
    scope.link.training = true;
    ComBattle b;
    b.world.status.battleMode = 3;
    // The data itself would press 6 and button 1, so the sticks 0, 8 and 2 below show that the
    // stance replaces the skill's output.
    b.Load(Com("{ move_list = [ { stick = 6, button = 1, wait = 0 } ] }", 50));
    struct Stance {
        int stance;
        int32_t stick;
    };
    for (const Stance& s : {Stance{0, 0}, Stance{1, 8}, Stance{2, 2}}) {
        scope.link.dummy = COM_DUMMY_SETTINGS{};
        scope.link.dummy.stance = s.stance;
        RunComputerController(b.P(1));
        EXPECT_EQ(b.Com().stickOut, s.stick) << s.stance;
    }
    // Stance 1 in the air: no stick above the ground line; on it the air-jump flag is cleared.
    scope.link.dummy.stance = 1;
    b.P(1).overrides.posStatus.value = 1;
    b.P(1).overrides.posStatus.frames = 100;
    // Negative heights are above the ground line, so the jumping stance lets go of the stick here
    // and presses 8 again once posY is back at 0.
    b.P(1).posY = -5000;
    RunComputerController(b.P(1));
    EXPECT_EQ(b.Com().stickOut, 0);
    b.P(1).posY = 0;
    b.P(1).airJump = 1;
    RunComputerController(b.P(1));
    EXPECT_EQ(b.Com().stickOut, 8);
    EXPECT_EQ(b.P(1).airJump, 0);
    // The forced position state has to go before the guard checks, which expect a standing
    // fighter.
    b.P(1).overrides.posStatus = {};

    // Guard kind forces the decision; the guard filter of guard kind 2 needs the posture's bit.
    scope.link.dummy = COM_DUMMY_SETTINGS{};
    scope.link.dummy.guardKind = 2;
    RunComputerController(b.P(1));
    EXPECT_EQ(b.R().guardDecision, 2);
    EXPECT_EQ(CheckTrainingDummyGuard(b.P(1), 1, 0, 1), 1);  // standing: bit 1
    EXPECT_EQ(CheckTrainingDummyGuard(b.P(1), 4, 0, 1), 0);
    EXPECT_EQ(CheckTrainingDummyGuard(b.P(1), 0, 16, 1), 0);
    scope.link.dummy.guardWiden = 1;
    // The controller runs after each change of the settings so that it has taken them from the
    // link before the filter is asked. The call that was refused just above, with the same
    // arguments, now passes.
    RunComputerController(b.P(1));
    EXPECT_EQ(CheckTrainingDummyGuard(b.P(1), 0, 16, 1), 1);
    scope.link.dummy.stance = 4;  // not stance-driven: no filter
    RunComputerController(b.P(1));
    EXPECT_EQ(CheckTrainingDummyGuard(b.P(1), 4, 0, 1), 1);

    // Lessons: actions 0-2 override the outputs, 255 keeps the previous frame's, 11-15 set the
    // level, the lesson guard filter by guard mode.
    scope.link.training = false;
    scope.link.hasLesson = true;
    ComBattle t;
    t.world.status.battleMode = 4;
    t.Load(Com("{ move_list = [ { stick = 6, button = 1, wait = 1000 } ] }"));
    ComTutorialOverride() = COM_TUTORIAL_OVERRIDE{};
    struct Action {
        int action, guard;
        int32_t stick, decision;
    };
    // The order of the rows matters, because 255 repeats what the frame before put out: 8 after
    // action 1, then 2 after action 2. The guard decision is not repeated but follows the row's
    // own guard value. Action 7 gives neutral, although the data would press 6 and a button.
    for (const Action& a : {Action{1, 1, 8, 1}, Action{255, 0, 8, 1}, Action{2, 0, 2, 0}, Action{255, 1, 2, 1}, Action{7, 0, 0, 0}}) {
        scope.link.lesson.dummyAction = a.action;
        scope.link.lesson.dummyGuard = a.guard;
        RunComputerController(t.P(1));
        EXPECT_EQ(t.Com().stickOut, a.stick) << a.action;
        EXPECT_EQ(t.Com().buttonsOut, 0) << a.action;
        EXPECT_EQ(t.R().guardDecision, a.decision) << a.action;
    }
    scope.link.lesson.dummyAction = 13;
    RunComputerController(t.P(1));
    EXPECT_EQ(t.R().guardDecision, 0);
    // No controller run is needed after these changes, because this check reads the lesson and the
    // battle mode at the moment it is called.
    scope.link.lesson.guardMode = 2;
    scope.link.lesson.dummyAction = 1;
    EXPECT_EQ(CheckTutorialDummyGuard(t.P(1), 2, 0), 1);
    EXPECT_EQ(CheckTutorialDummyGuard(t.P(1), 1, 0), 0);
    scope.link.hasLesson = false;
    // In battle mode 4 without a lesson there is nothing to filter by and the guard passes;
    // outside that mode, below, the answer is 0 for the same call.
    EXPECT_EQ(CheckTutorialDummyGuard(t.P(1), 1, 0), 1);
    t.world.status.battleMode = 0;
    EXPECT_EQ(CheckTutorialDummyGuard(t.P(1), 1, 0), 0);
}

TEST(ComReactions, WakeUpNeedsTheWholeLyingMoveName)
{
    // The second name begins with the first, so a comparison of the beginning alone would wrongly
    // wake the fighter from it.
    for (const char* name : {"Mv_Neppa", "Mv_NeppaLong"}) {
        ComBattle b;
        b.Load(Com(kIdle));
        b.P(1).currentMove.name = name;
        b.P(1).overrides.moveable1.value = 0;
        b.P(1).overrides.moveable1.frames = 100;
        // With a request pending, the decision would draw the reactions anew and overwrite the
        // choice set on the next line.
        b.R().rerollRequest = 0;
        b.R().wakeUpChoice = 2;
        b.Decide();
        const bool lying = std::string(name) == "Mv_Neppa";
        EXPECT_EQ(b.R().buttons & 1, lying ? 1 : 0) << name;
        EXPECT_EQ(b.R().stick, lying ? 4 : 0) << name;
        EXPECT_EQ(b.P(1).GetComInput().stick, lying ? 4 : 0) << name;
    }
}

TEST(ComRecords, ControllerAndReaderLayoutByHand)
{
    ComBattle b;
    // The buffer is filled with 0xEE so that the 0 written for an unloaded controller can be told
    // from an untouched byte.
    std::vector<uint8_t> out(4, 0xEE);
    CBtlCom& idle = *GetBtlCom(5);
    EXPECT_EQ(idle.SaveState(out), 1u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(idle.LoadState(std::vector<uint8_t>{0}), 1u);

    b.Load(Com(std::string(kIdle) + "," + kIdle + ", { move_list = [] }", 30));
    b.P(1).definition = std::make_unique<CHARA_DEFINITION>();
    b.P(1).definition->maxLife = 12000;
    b.P(1).health = 3000;
    b.Decide();
    // Four different byte values make a wrong byte order visible when the record is read back.
    b.R().guardRequest = 0x01020304;
    b.R().recoveryWindow = 1;
    b.R().skillStatus->entries[2].lotWait = 77;
    b.Com().stickOut = 6;
    // 14 bytes belong to the controller, 175 to the reader, and 36 to the three skills at 12 bytes
    // each: index, weight and lot wait, four bytes apiece. Entry 2 therefore starts 24 bytes into
    // the table and its lot wait lies 8 further on. A new field changes these sizes and the
    // offsets below.
    ASSERT_EQ(b.Com().StateSize(), 14u + 175u + 36u);
    std::vector<uint8_t> image(b.Com().StateSize());
    ASSERT_EQ(b.Com().SaveState(image), image.size());
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(bytes::LoadU32BE(&image[1]), 1u);  // the player slot
    EXPECT_EQ(bytes::LoadU32BE(&image[5]), 6u);
    EXPECT_EQ(image[13], 1);
    const uint8_t* r = &image[14];
    // The status block is stored little-endian, the words around it big-endian. The character
    // pointer is written as a slot number, and the load turns it back into a pointer, as the last
    // check shows.
    EXPECT_EQ(bytes::LoadU32LE(r), 1u);            // the status block's character as its slot
    EXPECT_EQ(bytes::LoadU16LE(r + 4), 4u);        // level
    // 3000 of 12000 health is 25 percent.
    EXPECT_EQ(bytes::LoadU16LE(r + 26), 25u);      // hpPercent
    EXPECT_EQ(bytes::LoadU32BE(r + 48), 4u);       // level word
    EXPECT_EQ(bytes::LoadU32BE(r + 56), 0xFFFFFFFFu);  // stage count
    EXPECT_EQ(r[100], b.R().endSkill);
    EXPECT_EQ(bytes::LoadU32BE(r + 101), 0x01020304u);  // guardRequest
    EXPECT_EQ(r[173], 1);
    EXPECT_EQ(r[174], 1);
    EXPECT_EQ(bytes::LoadU32BE(r + 175 + 24), 2u);  // entry 2: index, weight, lot wait
    EXPECT_EQ(bytes::LoadU32BE(r + 175 + 32), 77u);

    // A load puts every field back; a short record or one of an unloaded controller changes
    // nothing.
    const std::vector<uint8_t> saved = image;
    // The reader moves on before the loads, so that the state to be put back differs from the
    // current one.
    for (int frame = 0; frame < 30; ++frame) b.Decide();
    EXPECT_EQ(b.Com().LoadState(std::span<const uint8_t>(saved).first(saved.size() - 1)), 0u);
    EXPECT_EQ(b.Com().LoadState(std::vector<uint8_t>{0}), 0u);
    ASSERT_EQ(b.Com().LoadState(saved), saved.size());
    std::vector<uint8_t> again(saved.size());
    b.Com().SaveState(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(b.R().status.character, &b.P(1));
}

TEST(ComReactions, ReversalFiresOnTheFirstFrameTheFighterCanAct)
{
    ComBattle b;
    b.Load(Com(kIdle));
    BattleInput().Reset();
    auto list = std::make_shared<CBtlSkillCommandList>();
    for (int32_t number : {7, 8}) {
        SKILL_COMMAND_ENTRY& e = list->Add(number, {"236A"}, 7, 0);
        e.request.name = number == 7 ? "Mv_Seven" : "Mv_Eight";
    }
    b.P(1).skillState.commands = list;
    // Entries count from 0, so entry 1 is the second one added, the one named Mv_Eight.
    b.R().reversalId = 101001;  // group 1, table 0, entry 1
    b.P(1).overrides.moveable1.value = 0;
    b.P(1).overrides.moveable1.frames = 100;
    // The fighter cannot act while the override holds, so the id must survive the check and no
    // move may start.
    CheckSkillCommands(b.P(1), 0);
    EXPECT_EQ(b.R().reversalId, 101001);  // put back
    EXPECT_NE(b.P(1).currentMove.name, "Mv_Eight");
    b.P(1).overrides.moveable1 = {};
    CheckSkillCommands(b.P(1), 0);
    EXPECT_EQ(b.R().reversalId, 0);
    EXPECT_EQ(b.P(1).currentMove.name, "Mv_Eight");
    // An id that names no entry is dropped.
    b.R().reversalId = 101050;
    CheckSkillCommands(b.P(1), 0);
    EXPECT_EQ(b.R().reversalId, 0);
    EXPECT_EQ(b.P(1).currentMove.name, "Mv_Eight");
}

// The status block's readings of the engine: a frame of invincibility kind 3-5 is no chance, and
// the strike and throw readings take the frame kind, the long timers (10) and the short ones (1);
// hit stop and a fighter out of play read 0.
TEST(ComReadings, ChanceAndInvincibilityFromFrameKindAndTimers)
{
    ComBattle b;
    CJudraState state;
    CJudraBox box;
    CJudraFrame frame;
    frame.state = &state;
    frame.bodySlots = {&box};
    CHARA_DATA& o = b.P(1);
    o.currentFrame = &frame;
    struct Case {
        uint8_t frameKind;
        std::array<uint8_t, 4> timers;
        int16_t hitStop;
        bool chance;
        int16_t strike, throwing;
    };
    // The timers stand in the order short strike, short throw, long strike, long throw. Frame kind
    // 3 covers strikes, 4 throws and 5 both, each reading 10 like the long timers. Where a long
    // and a short timer run together the 10 wins, as in the row with 1, 1, 1, 0. In the last row
    // hit stop turns both readings to 0, yet it is still no chance.
    const Case cases[] = {
        {0, {0, 0, 0, 0}, 0, true, 0, 0},
        {3, {0, 0, 0, 0}, 0, false, 10, 0},
        {4, {0, 0, 0, 0}, 0, false, 0, 10},
        {5, {0, 0, 0, 0}, 0, false, 10, 10},
        {1, {0, 0, 0, 0}, 0, true, 0, 0},
        {0, {1, 0, 0, 0}, 0, false, 1, 0},
        {0, {1, 1, 1, 0}, 0, false, 10, 1},
        {0, {0, 0, 0, 7}, 0, false, 0, 10},
        {5, {1, 1, 1, 1}, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame kind " << int(c.frameKind) << ", hit stop " << c.hitStop);
        state.asys = c.frameKind;
        o.invincibility = c.timers;
        o.hitStop = c.hitStop;
        EXPECT_EQ((comengine::StateBits(o) & comstate::Chance) != 0, c.chance);
        EXPECT_EQ(comengine::ComInvincibility(o, 1), c.strike);
        EXPECT_EQ(comengine::ComInvincibility(o, 2), c.throwing);
    }
    // The reader's status block carries both readings to the script.
    state.asys = 3;
    o.invincibility = {0, 1, 0, 0};
    o.hitStop = 0;
    ASSERT_EQ(b.Load(Com(kIdle)), 1);
    b.Decide();
    // The script counts the readings from 0, strike then throw, where ComInvincibility takes 1 and
    // 2. The 10 comes from the frame kind and the 1 from the short throw timer.
    EXPECT_EQ(b.R().status.GetPlayerMuteki(0), 10);
    EXPECT_EQ(b.R().status.GetPlayerMuteki(1), 1);
    o.currentFrame = nullptr;
    EXPECT_EQ(comengine::ComInvincibility(o, 1), 10) << "no frame counts as strike-invincible";
}
