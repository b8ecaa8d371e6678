#include "code/main/padscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The buttons of each frame while the scene word follows `scenes` (the last value stays).
std::vector<uint16_t> PlayedButtons(CPadScript& script, const std::vector<int32_t>& scenes, int frames,
                                    std::vector<int32_t>* linesReached = nullptr, int* closedAt = nullptr)
{
    std::vector<uint16_t> buttons;
    for (int f = 0; f < frames; ++f) {
        CPadScript::Observed observed;
        observed[CPadScript::Word::kScene] = scenes.empty() ? 0 : scenes[std::min(size_t(f), scenes.size() - 1)];
        const CPadScript::Frame frame = script.Next(observed);
        buttons.push_back(frame.buttons);
        if (linesReached) linesReached->insert(linesReached->end(), frame.linesReached.begin(), frame.linesReached.end());
        if (closedAt && frame.close) *closedAt = f;
    }
    return buttons;
}

TEST(PadScript, StepsRunInOrderAndRepeatingLinesCycleUntilTheirWord)
{
    CPadScript script;
    std::string problem;
    ASSERT_TRUE(script.Parse("# a comment\n2:A 1:-\nuntil scene=7 1:DOWN 1:-\n1:LEFT+X # pressed together\nclose\n",
                             &problem))
        << problem;
    // Scene 7 comes at the ninth frame: the repeating line runs frames 3 to 8.
    std::vector<int32_t> lines;
    int closedAt = -1;
    const std::vector<uint16_t> buttons = PlayedButtons(script, {0, 0, 0, 0, 0, 0, 0, 0, 7}, 12, &lines, &closedAt);
    const uint16_t kDown = host::kPadDown, kPress = host::kPadLeft | host::kPadX;
    EXPECT_EQ(buttons, (std::vector<uint16_t>{host::kPadA, host::kPadA, 0, kDown, 0, kDown, 0, kDown, kPress, 0, 0, 0}));
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(closedAt, 9);
    EXPECT_TRUE(script.Finished());
}

TEST(PadScript, AWaitWithoutStepsHoldsNoButtonAndEndsAtOnceWhenTheWordHolds)
{
    CPadScript script;
    ASSERT_TRUE(script.Parse("until scene=3\n1:START\n", nullptr));
    EXPECT_EQ(PlayedButtons(script, {1, 1, 3}, 4), (std::vector<uint16_t>{0, 0, host::kPadStart, 0}));
    // A wait that already holds ends in the frame it starts, and is reported as reached all the same.
    ASSERT_TRUE(script.Parse("until scene=3\n1:START\n", nullptr));
    std::vector<int32_t> lines;
    EXPECT_EQ(PlayedButtons(script, {3}, 2, &lines), (std::vector<uint16_t>{host::kPadStart, 0}));
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 2}));
}

// Every word a script can wait on is read by its name and waits for its own value only.
TEST(PadScript, EachWordIsWaitedOnByItsName)
{
    for (int32_t w = 1; w < int32_t(CPadScript::Word::kCount); ++w) {
        const CPadScript::Word word = CPadScript::Word(w);
        const std::string name = CPadScript::WordName(word);
        CPadScript script;
        std::string problem;
        ASSERT_TRUE(script.Parse("until " + name + "=18 1:A 1:-\n1:B\n", &problem)) << name << ": " << problem;
        // Another word at 18 or this one at another value keeps the line repeating.
        CPadScript::Observed other;
        for (int32_t o = 1; o < int32_t(CPadScript::Word::kCount); ++o) other[CPadScript::Word(o)] = o == w ? 17 : 18;
        EXPECT_EQ(script.Next(other).buttons, host::kPadA) << name;
        EXPECT_EQ(script.Next(other).buttons, 0) << name;
        CPadScript::Observed reached;
        reached[word] = 18;
        EXPECT_EQ(script.Next(reached).buttons, host::kPadB) << name;
        EXPECT_EQ(script.Next(reached).buttons, 0) << name;
        EXPECT_TRUE(script.Finished()) << name;
    }
}

TEST(PadScript, TextsThatAreNotScriptsAreRefusedNamingTheLine)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"hold A\n", "line 1"},          {"1:A\n0:A\n", "line 2"},       {"1:JUMP\n", "line 1"},
        {"1:A+\n", "line 1"},            {"until\n", "line 1"},           {"until health=3\n", "line 1"},
        {"until scene=-1\n", "line 1"},  {"close now\n", "line 1"},       {"\n\n1:A 2\n", "line 3"},
        {"1:99999999999\n", "line 1"},   {"99999999999:A\n", "line 1"},
    };
    for (const auto& c : cases) {
        CPadScript script;
        std::string problem;
        EXPECT_FALSE(script.Parse(c.text, &problem)) << c.text;
        EXPECT_NE(problem.find(c.line), std::string::npos) << c.text << ": " << problem;
        EXPECT_TRUE(script.Lines().empty()) << c.text;
    }
}

}  // namespace
