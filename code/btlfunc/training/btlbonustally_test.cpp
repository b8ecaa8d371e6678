/*
 * Pins the tally's rules in numbers: which lines a start yields and when, when sounds and the done
 * flag come, how digits split and how the movements ease. Each test uses its own tally or a pure
 * function. Only the sound list is shared, so the test that reads it clears it first.
 */
#include "code/btlfunc/training/btlbonustally.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> g_sounds;
void Record(int32_t element) { g_sounds.push_back(element); }

const BTL_BONUS_TALLY::RoundEnd kWon{true, false, 0, true};

} // namespace

TEST(BonusTally, LinesFollowTheNonZeroBonusesAndTheTotal)
{
    BTL_BONUS_TALLY t;
    ASSERT_EQ(t.Start(kWon, {0, 0, 0, 0, 0, 0}), 1);
    std::vector<std::pair<int32_t, int32_t>> lines;
    for (int i = 0; i < t.count; ++i) lines.push_back({t.entries[size_t(i)].kind, t.entries[size_t(i)].delay});
    EXPECT_EQ(lines, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 14}, {3, 28}, {4, 42}, {8, 56}, {9, 84}}));
    EXPECT_EQ(t.entries[5].value, 0);

    // Word 4 is zero, so kind 6 drops out and kind 7 takes over delay 56. The total is 10 + 20 +
    // 30 + 40 + 60 = 160.
    ASSERT_EQ(t.Start(kWon, {10, 20, 30, 40, 0, 60}), 1);
    lines.clear();
    for (int i = 0; i < t.count; ++i) lines.push_back({t.entries[size_t(i)].kind, t.entries[size_t(i)].delay});
    EXPECT_EQ(lines, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 14}, {3, 28}, {4, 42}, {7, 56}, {5, 70}, {8, 84}, {9, 112}}));
    EXPECT_EQ(t.entries[7].value, 160);

    // Each case spoils one of the four conditions. The tally still holds the previous start, so
    // this also shows that a refusal clears it.
    for (const BTL_BONUS_TALLY::RoundEnd& no : {BTL_BONUS_TALLY::RoundEnd{false, false, 0, true},
                                                BTL_BONUS_TALLY::RoundEnd{true, true, 0, true},
                                                BTL_BONUS_TALLY::RoundEnd{true, false, -1, true},
                                                BTL_BONUS_TALLY::RoundEnd{true, false, 0, false}}) {
        EXPECT_EQ(t.Start(no, {}), 0);
        EXPECT_EQ(t.active, 0);
        EXPECT_EQ(t.done, 1);
    }
}

TEST(BonusTally, SoundsAtProgressEightAndDoneOnThe301stUpdate)
{
    BTL_BONUS_TALLY t;
    t.Start(kWon, {0, 0, 0, 0, 0, 0});
    g_sounds.clear();
    // The last line waits 84 calls and sounds on call 92, so all sounds fall within these 300.
    for (int i = 0; i < 300; ++i) t.Update(&Record);
    EXPECT_EQ(t.done, 0);
    EXPECT_EQ(t.Update(&Record), 301);
    EXPECT_EQ(t.done, 1);
    // The four sounds belong to kinds 2, 3, 4 and 9.
    EXPECT_EQ(g_sounds, (std::vector<int32_t>(4, 152))) << "not for the title and the divider";
}

TEST(BonusTally, NumbersShowTimesAHundredWithGreyLeadingZeros)
{
    const auto places = TallyNumberPlaces(123);
    // Places from the right: 0 0 3 2 1 then grey zeros.
    const int32_t digits[9] = {0, 0, 3, 2, 1, 0, 0, 0, 0};
    const bool white[9] = {true, true, true, true, true, false, false, false, false};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(places[size_t(p)].digit, digits[p]) << p;
        EXPECT_EQ(places[size_t(p)].white, white[p]) << p;
    }
    // Zero gets no two extra zeros, so only place 0 is white.
    const auto zero = TallyNumberPlaces(0);
    EXPECT_TRUE(zero[0].white);
    EXPECT_FALSE(zero[1].white);
}

// A line starts 64 pixels left and transparent and stands at x 390 fully shown from frame 20; the
// divider opens to 600 pixels over 24 frames.
TEST(BonusTally, LinesSlideInAndTheDividerOpens)
{
    struct Case {
        int32_t progress, x, alpha;
    };
    // Progress 40 lies past the end of the slide and shows that the line stays put.
    for (const Case c : {Case{0, 326, 0}, Case{10, 374, 192}, Case{20, 390, 255}, Case{40, 390, 255}}) {
        const TALLY_LINE_PLACE at = TallyLinePlace(c.progress);
        EXPECT_EQ(at.x, c.x) << c.progress;
        EXPECT_EQ(at.alpha, c.alpha) << c.progress;
    }
    EXPECT_EQ(TallyDividerWidth(0), 0);
    EXPECT_EQ(TallyDividerWidth(12), 450);
    EXPECT_EQ(TallyDividerWidth(24), 600);
    EXPECT_EQ(TallyDividerWidth(99), 600);
}
