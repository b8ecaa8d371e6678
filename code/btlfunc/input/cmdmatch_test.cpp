/*
 * Checks the command compiler and the matcher against input histories made by hand. A scenario
 * lists runs of frames, which are pushed one by one into an INPUT_HISTORY; the notation is
 * compiled, and matching starts at the newest frame and works towards the past. Compile cases
 * compare the step lists directly, timing cases use MatchCommandOnHistory with its fixed
 * parameters, and window and mirror cases set up a matcher of their own. The cursor is tested
 * apart, on a short history and on a full ring.
 */
#include "code/btlfunc/input/cmdmatch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t A = 1, B = 2, C = 4;

// Builds a history frame by frame, oldest first, as the battle pushes it.
struct Frames {
    // Keypad digit as in the notation: 2 is down, 8 up, 5 a neutral stick.
    int dir;
    uint32_t buttons;
    int count;
};

INPUT_HISTORY MakeHistory(std::initializer_list<Frames> runs)
{
    INPUT_HISTORY h;
    ClearInputHistory(h);
    // One push per frame, because the history itself joins equal frames into runs: {6, 0, 3} is
    // three pushes but two entries, one fresh frame of 6 and a held run of two.
    for (const Frames& r : runs)
        for (int i = 0; i < r.count; ++i)
            PushInputHistoryWord(h, r.buttons | (CommandDirectionBit(r.dir) << kHistoryDirectionShift), false);
    return h;
}

CMD_PATTERN Compile(const char* text)
{
    CMD_PATTERN p;
    // The return value goes into valid so that a test can assert on the pattern alone.
    p.valid = CompileCommand(p, text);
    return p;
}

// Differs from MatchCommandOnHistory in that the first window and the mirror can be varied; with
// both left at 0 the parameters are the same.
int MatchWith(const INPUT_HISTORY& h, const char* text, int window1 = 0, int mirror = 0)
{
    const CMD_PATTERN p = Compile(text);
    CMD_CURSOR cursor = CMD_CURSOR::AtNewest(h);
    CMD_MATCH_PARAM param;
    param.first_custom = 1;
    param.window1 = window1;
    param.mirror = mirror;
    return CMD_MATCHER(h, 100).Match(p, cursor, param);
}

struct CommandMatchStep {
    uint32_t bits;
    uint16_t type;
    uint16_t param;
};

} // namespace

TEST(CommandCompile, NotationBecomesStepsFromTheLastInput)
{
    struct Case {
        const char* text;
        std::vector<CommandMatchStep> steps;
        int final_buttons;
    };
    // A letter's bit is 12 plus its place in the alphabet, above the direction bits: A is 1 << 12
    // = 4096, B is 1 << 13 = 8192. A digit d is 1 << d, so 6 is 64, while 5 and 0 both become bit
    // 0.
    const uint32_t dA = 4096, dB = 8192;
    // Numbers in groups are limited or packed: @R,7@ gives 3 and @R,0@ gives 1, and @L,2,5@ holds
    // 2 * 256 + 5. final_buttons counts A as 1 and B as 2, without the shift by 12, and stays 0
    // when the button stands inside a group, as in @Hold,A@.
    const std::vector<Case> cases = {
        {"236A", {{dA, 0, 0}, {64, 0, 0}, {8, 0, 0}, {4, 0, 0}}, 1},
        {"2,3,6", {{64, 0, 0}, {8, 0, 0}, {4, 0, 0}}, 0},
        {"A+B", {{dA | dB, 0, 0}}, 3},
        {"2+A+B", {{4 | dA | dB, 0, 0}}, 3},
        {"5 0", {{1, 0, 0}, {1, 0, 0}}, 0},
        {"<>v^", {{128 | 256 | 512, 0, 0}, {2 | 4 | 8, 0, 0}, {8 | 64 | 512, 0, 0}, {2 | 16 | 128, 0, 0}}, 0},
        {"@R,1@A", {{dA, 0, 0}, {0, kCmdRotation, 1}}, 1},
        {"@R,7@", {{0, kCmdRotation, 3}}, 0},
        {"@R,0@", {{0, kCmdRotation, 1}}, 0},
        {"@Hold,A@", {{dA, kCmdHold, 0}}, 0},
        {"@T,6,10@", {{64, kCmdSustain, 10}}, 0},
        {"@C,A,3@", {{dA, kCmdContinuous, 3}}, 0},
        {"@B,A,30@", {{dA, kCmdHoldTime, 30}}, 0},
        {"@D1@@D0@", {{0, kCmdDefaultWin, 1}, {0, kCmdDefaultWin, 1}}, 0},
        {"@L,4@", {{0, kCmdLastWindow, 4}}, 0},
        {"@L0@", {{0, kCmdLastWindow, 1}}, 0},
        {"@L,2,5@", {{0, kCmdLastWindow, 5 + 512}}, 0},
        {"@N3@@M2@@F1@", {{0, kCmdFreshFirst, 1}, {0, kCmdHalfFloor, 2}, {0, kCmdNeutral, 3}}, 0},
        // Malformed groups read as plain notation (their letters are button symbols): an unknown
        // letter, a missing ",", a number reaching 32767.
        {"@Q,1@", {{2, 0, 0}, {4096u << 16, 0, 0}}, 0},
        {"@T6@", {{64, 0, 0}, {4096u << 19, 0, 0}}, 0},
        {"@N32767@", {{128, 0, 0}, {64, 0, 0}, {128, 0, 0}, {4, 0, 0}, {8, 0, 0}, {4096u << 13, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CMD_PATTERN p = Compile(c.text);
        ASSERT_EQ(p.valid, 1);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(p.steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(p.steps[i].bits, c.steps[i].bits) << "step " << i;
            EXPECT_EQ(p.steps[i].type, c.steps[i].type) << "step " << i;
            EXPECT_EQ(p.steps[i].param, c.steps[i].param) << "step " << i;
        }
        EXPECT_EQ(p.final_buttons, c.final_buttons);
        EXPECT_EQ(p.text, c.text);
    }
}

TEST(CommandCompile, EmptyTextsAndTheAlwaysStep)
{
    CMD_PATTERN p = Compile("6A");
    EXPECT_EQ(CompileCommand(p, ""), 0);
    EXPECT_EQ(CompileCommand(p, nullptr), 0);
    EXPECT_EQ(p.text, "6A") << "an empty text leaves the pattern as it was";
    EXPECT_EQ(p.steps.size(), 2u);
    // Separators alone are not an empty text: the compile still returns 0, but the old steps are
    // gone.
    EXPECT_EQ(CompileCommand(p, ", ,"), 0);
    EXPECT_TRUE(p.steps.empty());

    // A leading "!" replaces the whole command, so 236A adds no steps and even a history without a
    // single pushed frame matches.
    const CMD_PATTERN always = Compile("!236A");
    ASSERT_EQ(always.steps.size(), 1u);
    EXPECT_EQ(always.steps[0].type, kCmdAlways);
    EXPECT_EQ(MatchCommandOnHistory(MakeHistory({}), always), 1);
    EXPECT_EQ(Compile("6!").steps.size(), 1u) << "a '!' elsewhere is ignored";
}

TEST(CommandMatch, SpecialMoveTimings)
{
    struct Case {
        const char* name;
        INPUT_HISTORY history;
        const char* text;
        int expected;
    };
    // Pairs on both sides of a limit pin the timing down: eight frames of 6 before the A frame
    // pass and nine fail, and @B,A,30@ and @C,A,10@ need more than their number, so 31 and 11
    // frames pass where 30 and 10 fail. A second 6 has to be entered anew, yet a lone 6 may simply
    // be held.
    const std::vector<Case> cases = {
        {"236A performed", MakeHistory({{2, 0, 3}, {3, 0, 2}, {6, 0, 2}, {6, A, 1}}), "236A", 1},
        {"2 held long before the 3", MakeHistory({{2, 0, 80}, {3, 0, 1}, {6, 0, 1}, {6, A, 1}}), "236A", 1},
        {"A pressed on the 6's own frame", MakeHistory({{2, 0, 1}, {3, 0, 1}, {6, A, 1}}), "236A", 1},
        {"6 began 9 frames before A", MakeHistory({{2, 0, 1}, {3, 0, 1}, {6, 0, 8}, {6, A, 1}}), "236A", 1},
        {"6 began 10 frames before A", MakeHistory({{2, 0, 1}, {3, 0, 1}, {6, 0, 9}, {6, A, 1}}), "236A", 0},
        {"A not on the newest frame", MakeHistory({{2, 0, 1}, {3, 0, 1}, {6, A, 1}, {6, 0, 1}}), "236A", 0},
        {"history too short", MakeHistory({{6, 0, 1}, {6, A, 1}}), "236A", 0},
        {"66 dash", MakeHistory({{6, 0, 1}, {5, 0, 2}, {6, 0, 1}}), "66", 1},
        {"66 from one long 6", MakeHistory({{5, 0, 1}, {6, 0, 5}}), "66", 0},
        {"6 merely held", MakeHistory({{6, 0, 5}}), "6", 1},
        {"2+A+B together", MakeHistory({{2, 0, 2}, {2, A | B, 1}}), "2+A+B", 1},
        {"2+A+B a frame apart", MakeHistory({{2, 0, 2}, {2, A, 1}, {2, A | B, 1}}), "2+A+B", 0},
        {"hold A now", MakeHistory({{5, A, 4}}), "@H,A@", 1},
        {"hold A released", MakeHistory({{5, A, 4}, {5, 0, 1}}), "@H,A@", 0},
        {"A held 31 frames", MakeHistory({{5, A, 31}}), "@B,A,30@", 1},
        {"A held 30 frames", MakeHistory({{5, A, 30}}), "@B,A,30@", 0},
        {"button 9 hold never counts", MakeHistory({{5, 1u << 8, 40}}), "@B,I,3@", 0},
        {"A released while down", MakeHistory({{2, A, 3}, {2, 0, 1}}), "@X,A,2@", 1},
        {"A released while up", MakeHistory({{8, A, 3}, {8, 0, 1}}), "@X,A,2@", 0},
        {"rotation then A", MakeHistory({{6, 0, 2}, {2, 0, 2}, {4, 0, 2}, {8, 0, 2}, {8, A, 1}}), "@R,1@A", 1},
        {"half rotation then A", MakeHistory({{6, 0, 2}, {2, 0, 2}, {4, 0, 2}, {4, A, 1}}), "@R,1@A", 0},
        {"A held 11 frames", MakeHistory({{5, C, 1}, {5, A, 11}}), "@C,A,10@", 1},
        {"A held 10 frames", MakeHistory({{5, C, 1}, {5, A, 10}}), "@C,A,10@", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchCommandOnHistory(c.history, Compile(c.text)), c.expected);
    }
}

TEST(CommandMatch, WindowsFromCallerAndModifiers)
{
    // A goes down one frame before B, so no frame has both as new presses; the default window of 0
    // refuses that.
    const INPUT_HISTORY apart = MakeHistory({{2, 0, 2}, {2, A, 1}, {2, A | B, 1}});
    EXPECT_EQ(MatchWith(apart, "2+A+B", 0), 0);
    EXPECT_EQ(MatchWith(apart, "2+A+B", 2), 1) << "a first window of 2 lets the presses lie apart";

    // The last input lies two frames back: only a window for the last input finds it.
    const INPUT_HISTORY late = MakeHistory({{5, 0, 1}, {5, A, 1}, {5, 0, 2}});
    // L works as a modifier when it is written last, which makes it the first compiled step.
    // Written before the A it leaves the windows alone, and the press two frames back is not
    // found.
    EXPECT_EQ(MatchWith(late, "A"), 0);
    EXPECT_EQ(MatchWith(late, "A@L,4@"), 1);
    EXPECT_EQ(MatchWith(late, "@L,4@A"), 0) << "elsewhere L changes no window";

    // 236A with the 3 eleven frames before the 6: only a wider default window accepts it.
    const INPUT_HISTORY slow = MakeHistory({{2, 0, 1}, {3, 0, 11}, {6, 0, 1}, {6, A, 1}});
    // D is also written last here; its 14 replaces the default window between inputs, which is too
    // short for the eleven frames of 3.
    EXPECT_EQ(MatchWith(slow, "236A"), 0);
    EXPECT_EQ(MatchWith(slow, "236A@D14@"), 1);
}

TEST(CommandMatch, MirrorExchangesLeftAndRight)
{
    // This is 2, 1, 4 and then A, the mirror image of 236A: with mirror set, 3 stands for 1 and 6
    // for 4.
    const INPUT_HISTORY left = MakeHistory({{2, 0, 2}, {1, 0, 2}, {4, 0, 2}, {4, A, 1}});
    EXPECT_EQ(MatchWith(left, "236A", 0, 0), 0);
    EXPECT_EQ(MatchWith(left, "236A", 0, 1), 1);
    EXPECT_EQ(MatchWith(left, "214A", 0, 0), 1);
}

TEST(CommandMatch, BuiltinRecoveryPatternsNeedTheButtonNow)
{
    const CMD_BUILTIN_PATTERNS& b = BuiltinCommandPatterns();
    EXPECT_EQ(b.rotation[2][0].steps.size(), 11u);
    // Holding B is enough, even if it was pressed two frames earlier; one frame after its release
    // the recovery pattern no longer matches.
    EXPECT_EQ(MatchCommandOnHistory(MakeHistory({{5, B, 3}}), b.ground_recovery[1]), 1);
    EXPECT_EQ(MatchCommandOnHistory(MakeHistory({{5, B, 3}, {5, 0, 1}}), b.air_recovery[1]), 0);
}

TEST(CommandCursor, StepsStopAtTheOldestEntry)
{
    // Runs: 6 newly entered (1 frame), 6 held (2 frames), 4 newly entered (1 frame).
    INPUT_HISTORY h = MakeHistory({{6, 0, 3}, {4, 0, 1}});
    // The cursor starts on the single frame of 4, so one step back lands on the held run of 6,
    // whose duration is 2, and not on its first frame.
    CMD_CURSOR c = CMD_CURSOR::AtNewest(h);
    EXPECT_EQ(c.StepBack(), 1);
    EXPECT_EQ(c.entries_back, 1);
    EXPECT_EQ(c.entry_duration, 2);
    // Stepping forward has to undo the step back exactly, entry count and frame count alike.
    c.StepForward();
    EXPECT_EQ(c.entries_back, 0);
    EXPECT_EQ(c.frames_back, 0);

    // A full ring of one-frame runs: the oldest entry cycles instead of wrapping into newer data.
    INPUT_HISTORY full;
    ClearInputHistory(full);
    // The direction changes between 6 (64) and 4 (16) on each push, so no two frames join and each
    // takes an entry of its own.
    for (int i = 0; i < 200; ++i)
        PushInputHistoryWord(full, (i % 2 ? 64u : 16u) << kHistoryDirectionShift, false);
    CMD_CURSOR d = CMD_CURSOR::AtNewest(full);
    // From the newest entry, size - 1 steps reach the oldest one.
    for (int i = 0; i < kInputHistorySize - 1; ++i) ASSERT_EQ(d.StepBack(), 1);
    const int oldest = d.index;
    // The failed step keeps the index, and in an entry of one frame the offset can only come back
    // to 0.
    EXPECT_EQ(d.StepBack(), 0);
    EXPECT_EQ(d.index, oldest);
    EXPECT_EQ(d.offset, 0);
}
