/*
 * Unit tests that call the pattern-command functions directly on a small synthetic battle, without
 * the per-frame runner. Each test gets its own world, writes the object fields a command reads,
 * runs the command and checks the fields or return value it leaves. Within a test the object keeps
 * its state from one step to the next, so the steps depend on their order. Command selection has a
 * fixture that gives fighter 0 a list of four skill commands.
 */
#include "code/btlfunc/objects/btlpatcmd.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlskillcheck.h"

namespace {

using namespace battletest;

// Operands left out stay zero. The list must not be longer than params, as nothing checks the
// index.
CJudraIfRecord Command(int32_t type, std::initializer_list<int32_t> ops)
{
    CJudraIfRecord c{type, {}};
    int i = 0;
    for (int32_t v : ops) c.params[i++] = v;
    return c;
}

TEST(PatternCommands, PhaseTable)
{
    const struct {
        int32_t type;
        // 999 stands for a type the table does not know, which falls to phase 0.
        uint8_t phase;
    } cases[] = {{14, 255}, {51, 255}, {15, 1}, {19, 1}, {20, 1}, {3, 0}, {70, 0}, {0, 0}, {999, 0}};
    for (const auto& c : cases) EXPECT_EQ(PatternCommandPhase(c.type), c.phase) << c.type;
}

TEST(PatternCommands, JumpTargetsCounterCodesAndContactBranch)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    // 10000 is pattern 0 frame 0; 9999 a frame number of the current pattern (past its end: frame 0).
    chara::ChangePattern(o, 1, 1);
    JumpToTarget(o, 10000);
    EXPECT_EQ(o.player.pattern, 0);
    EXPECT_EQ(o.player.frame, 0);
    JumpToTarget(o, 10001);
    EXPECT_EQ(o.player.pattern, 1);
    // The pattern needs at least three frames here, since the frame start resets a frame past the
    // end to 0.
    JumpToTarget(o, 2);
    EXPECT_EQ(o.player.pattern, 1);
    EXPECT_EQ(o.player.frame, 2);

    // Counter code 35 lowers counter 3 by 5, to 0 when it held 5 or less; codes out of range do nothing.
    const struct {
        uint8_t before;
        int32_t code;
        uint8_t after;
    } counters[] = {{9, 35, 4}, {5, 35, 0}, {2, 35, 0}, {9, -35, 9}, {9, 0, 9}, {9, 100, 9}};
    for (const auto& c : counters) {
        // Restored for each row, because the call lowers the counter in place. The row with 2
        // shows the floor: 2 - 5 gives 0, not a wrapped 253.
        o.objectCounters[3] = c.before;
        ApplyCounterCode(o, c.code);
        EXPECT_EQ(o.objectCounters[3], c.after) << c.code;
    }
    // An effect lowers its root's counters.
    PL_EFFECT* e = SpawnEffect(b.world, o, b.data.get(), 4, false);
    o.objectCounters[1] = 4;
    ApplyCounterCode(*e, 12);
    EXPECT_EQ(o.objectCounters[1], 2);

    // Type 3 waits for the last hit, needs the contact mask and the position filter.
    chara::ChangePattern(o, 0, 0);
    const CJudraIfRecord branch = Command(3, {10001, 0, 0, 0});
    // These flags stay the same for all four calls, so each refusal comes from the one thing that
    // differs. The successful branch runs last because it leaves pattern 0.
    o.contactFlags = 0x2 | 0x10;
    o.hitsLeft = 1;
    RunPatternCommand(o, branch);
    EXPECT_EQ(o.player.pattern, 0) << "hits left: no branch";
    o.hitsLeft = 0;
    RunPatternCommand(o, Command(3, {10001, 5, 0, 0}));
    EXPECT_EQ(o.player.pattern, 0) << "mask of selector 5 is guard only";
    RunPatternCommand(o, Command(3, {10001, 0, 2, 0}));
    EXPECT_EQ(o.player.pattern, 0) << "position filter 2 needs the air bit";
    RunPatternCommand(o, branch);
    EXPECT_EQ(o.player.pattern, 1);
}

TEST(PatternCommands, ClampStickAndContactVariables)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    // Type 29 with -30000 takes pattern variable 0 as the limit.
    o.patternVariables[0] = 100;
    // Limits are given on a scale where 320 is position 0 and one unit is 128 position steps, so
    // 50 becomes -34560. With a last operand of 0 the limit is a minimum, with 1 a maximum.
    o.posX = (50 - 320) * 128;
    RunPatternCommand(o, Command(29, {0, -30000, 0}));
    EXPECT_EQ(o.posX, (100 - 320) * 128);
    o.posX = (400 - 320) * 128;
    RunPatternCommand(o, Command(29, {0, 300, 1}));
    EXPECT_EQ(o.posX, (300 - 320) * 128);

    // Type 38: selector 2 of its own table (6) matches a damage contact; op5 10 writes the object.
    o.hitsLeft = 0;
    o.contactFlags = 0x2 | 0x20;
    RunPatternCommand(o, Command(38, {7, 2, 2, 4, 10}));
    EXPECT_EQ(o.patternVariables[4], 7);
    // Operand 3 of 0 adds: 7 + 3 gives 10.
    RunPatternCommand(o, Command(38, {3, 2, 0, 4, 11}));
    EXPECT_EQ(o.patternVariables[4], 10);
    // The whole array is kept, so a stray write to another variable would show too.
    const auto variables = o.patternVariables;
    RunPatternCommand(o, Command(38, {3, 2, 0, 25, 10}));
    RunPatternCommand(o, Command(38, {3, 4, 0, 4, 10}));
    EXPECT_EQ(o.patternVariables, variables) << "variable 25 and selector 4 change nothing";

    // Type 70 with zero velocity keeps the object on its line.
    PL_EFFECT* e = SpawnEffect(b.world, o, b.data.get(), 4, false);
    // Starts 5000 outside the edge, so the command has to move it.
    e->posX = b.world.camera.GetViewEdge(0) - 5000;
    e->posY = -100;
    e->ownMotion = BTLVECTOR{};
    RunPatternCommand(*e, Command(70, {-1, -1, 0, -1}));
    EXPECT_EQ(e->posX, b.world.camera.GetViewEdge(0));
    EXPECT_EQ(e->posY, -100);
}

TEST(PatternCommands, StdCallAndPhases)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    EXPECT_EQ(PatternCommandStdCall(o, Command(0, {})), 0);
    o.posX = (10 - 320) * 128;
    EXPECT_EQ(PatternCommandStdCall(o, Command(29, {0, 200, 0})), 1);
    EXPECT_EQ(o.posX, (200 - 320) * 128);
    b.world.stopList.AddFullStop(10);
    b.world.stopList.Step([](const BTL_STOP_ENTRY&) { return false; });
    o.stopKey = uint16_t(kFullStopId);
    // The limit of 300 lies above the current 200, so the command would have work to do; the 0
    // comes from the stop.
    EXPECT_EQ(PatternCommandStdCall(o, Command(29, {0, 300, 0})), 0) << "a stopped object runs nothing";
}

// Built anew for each test. The list is shared between the fixture and fighter 0, so a test can
// reach it from either side.
struct CommandListTest : ::testing::Test {
    SyntheticBattle b;
    std::shared_ptr<CBtlSkillCommandList> list = std::make_shared<CBtlSkillCommandList>();

    CommandListTest()
    {
        for (int32_t n : {11, 12, 13, 14}) {
            SKILL_COMMAND_ENTRY& e = list->Add(n, {"6A"});
            e.request.name = "Mv_" + std::to_string(n);
        }
        b.P(0).skillState.commands = list;
    }
};

TEST_F(CommandListTest, ComputerOrderIsSeededAndHumanNeedsInput)
{
    PLAYER_DATA& o = b.P(0);
    o.controlByte = 1;
    const int32_t ids[4] = {11, 12, 13, 14};
    b.world.random.Seed(77);
    const int32_t first = TryCommands(o, ids, -1);
    // Seeded again because the pick draws from the world's generator; a second call without this
    // could choose another id.
    b.world.random.Seed(77);
    EXPECT_EQ(TryCommands(o, ids, -1), first) << "the same seed picks the same command";
    EXPECT_NE(first, -1);
    EXPECT_TRUE(o.pendingMove.name.empty()) << "a negative start only looks the entry up";
    TryCommands(o, ids, 0);
    // A prefix test: the generator has moved on, so any of Mv_11 to Mv_14 may have been requested.
    EXPECT_EQ(o.pendingMove.name.rfind("Mv_1", 0), 0u);

    // Over many seeds every id comes first at least once.
    std::set<int32_t> picked;
    for (int seed = 1; seed < 60; ++seed) {
        b.world.random.Seed(seed);
        picked.insert(TryCommands(o, ids, -1));
    }
    // Equality also rules out a -1 from any of the 59 seeds.
    EXPECT_EQ(picked, (std::set<int32_t>{11, 12, 13, 14}));

    // A human without the input finds none.
    o.controlByte = 0;
    EXPECT_EQ(TryCommands(o, ids, -1), -1);
    const int32_t missing[1] = {99};
    // Back to computer control, so that -1 can only come from the id missing in the list, not from
    // missing input.
    o.controlByte = 1;
    EXPECT_EQ(TryCommands(o, missing, -1), -1);
}

} // namespace
