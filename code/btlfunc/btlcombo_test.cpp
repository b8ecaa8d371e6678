/*
 * Tests the combo records and the combo display image: reset values, counting, fading, drawing one
 * draw behind, and saving and loading both alone and inside a battle image. ComboManager returns
 * one object that outlives each test, so the fixture resets it before and after. Several checks
 * compare whole images, which covers notices and records together.
 */
#include "code/btlfunc/btlcombo.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/battlefixture.h"

namespace {

struct ComboDisplay : ::testing::Test {
    void SetUp() override
    {
        LoadComboDisplay();
        ResetComboDisplay();
        ComboManager().drawSide = nullptr;
    }
    void TearDown() override
    {
        ComboManager().drawSide = nullptr;
        ResetComboDisplay();
    }
    // Trims the buffer to the size the save returned; a failed save returns 0 and so gives an
    // empty vector.
    static std::vector<uint8_t> Image()
    {
        std::vector<uint8_t> buf(COMBO_MANAGER::kSnapshotSize);
        buf.resize(SaveComboDisplayState(buf));
        return buf;
    }
};

TEST_F(ComboDisplay, ResetGivesTheResetValuesAndImageSizes)
{
    COMBO_MANAGER& m = ComboManager();
    for (int32_t side = 0; side < 2; ++side) {
        const COMBO_RECORD& r = m.records[size_t(side)];
        EXPECT_EQ(r.manager, &m);
        EXPECT_EQ(r.side, side);
        EXPECT_EQ(r.summary.side, side);
        EXPECT_EQ(r.displayState, -1);
        EXPECT_EQ(r.summary.correctionRate, 100);
        EXPECT_EQ(r.summary.scalingValue, 100);
    }
    // Each side's message block, then its 152-byte record.
    size_t messages = 0;
    for (const BTL_HUD_MESSAGES& msg : m.messages) {
        bytes::ByteWriter out;
        messages += msg.SaveState(out);
    }
    EXPECT_EQ(Image().size(), messages + 2u * 152);
}

TEST_F(ComboDisplay, HitsStartAFreshComboAndTheImageRoundTrips)
{
    COMBO_SUMMARY& s = ComboManager().records[0].summary;
    s.correctionRate = 40;  // left over from an ended combo
    // This hit finds running at 0, so the stale rate of 40 goes back to 100 before the 120 damage
    // is added.
    s.AddHit(1, 120, true, false);
    EXPECT_EQ(s.correctionRate, 100);
    s.AddHit(1, 80, true, true);  // counted, not added to the hit count
    EXPECT_EQ(s.hitCount, 1);
    EXPECT_EQ(s.secondCounter, 2);
    EXPECT_EQ(s.damageTotal, 200);
    // Values on side 1 make the round trip cover the second half of the image too.
    ComboManager().records[1].displayFade = 0.25f;
    ComboManager().messages[1].Post("notice", 1);
    const std::vector<uint8_t> saved = Image();

    // After this reset the values checked below can only come from the image.
    ResetComboDisplay();
    ASSERT_EQ(LoadComboDisplayState(saved), saved.size());
    EXPECT_EQ(Image(), saved);
    EXPECT_EQ(ComboManager().records[0].summary.damageTotal, 200);
    EXPECT_EQ(ComboManager().records[1].displayFade, 0.25f);

    // A short image is refused and changes nothing.
    ResetComboDisplay();
    const std::vector<uint8_t> fresh = Image();
    // The missing byte belongs to side 1's record, the last part of the image. Both notice blocks
    // have been loaded by then, so the refusal also has to undo them.
    std::vector<uint8_t> cut(saved.begin(), saved.end() - 1);
    EXPECT_EQ(LoadComboDisplayState(cut), 0u);
    EXPECT_EQ(Image(), fresh);
}

TEST_F(ComboDisplay, DrawShowsThePreviousDrawnFrameAndLeavesTheLiveStateAsItWas)
{
    COMBO_MANAGER& m = ComboManager();
    std::vector<int32_t> drawnHits;
    m.drawSide = [&](const COMBO_RECORD& r, const BTL_HUD_MESSAGES&) {
        if (r.side == 0) drawnHits.push_back(r.summary.hitCount);
    };
    m.records[0].summary.AddHit(1, 10, true, false);
    DrawComboDisplay();  // first draw after a reset: the live state
    m.records[0].summary.AddHit(1, 10, true, false);
    const std::vector<uint8_t> live = Image();
    DrawComboDisplay();  // shows one hit, the state of the previous draw
    EXPECT_EQ(drawnHits, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Image(), live);
    // The third draw finds the second draw's two-hit image in previous, so the added hit shows
    // now.
    DrawComboDisplay();
    EXPECT_EQ(drawnHits.back(), 2);
}

TEST_F(ComboDisplay, AnImageBeyondTheSnapshotIsRefusedAndTheLiveStateKept)
{
    COMBO_MANAGER& m = ComboManager();
    // 80 lines of 300 characters on each of two sides come to 48000 characters, above the 32768
    // bytes of a snapshot.
    for (BTL_HUD_MESSAGES& msg : m.messages)
        msg.lines.assign(80, WINDOW_LINE{1, 0, 0, 0, 1.0f, std::string(300, 'x')});  // past the bound
    std::array<uint8_t, COMBO_MANAGER::kSnapshotSize> buf{};
    EXPECT_EQ(SaveComboDisplayState(buf), 0u);

    int draws = 0;
    m.drawSide = [&](const COMBO_RECORD&, const BTL_HUD_MESSAGES& msg) {
        EXPECT_EQ(msg.lines.size(), 80u);
        ++draws;
    };
    DrawComboDisplay();
    DrawComboDisplay();
    // Two draws of two sides. Each call still sees all 80 lines because a failed save skips the
    // restore.
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(m.messages[0].lines.size(), 80u);
    EXPECT_EQ(m.currentValid, 0);
}

TEST_F(ComboDisplay, TheCounterFadesOutOverTwentyFourFramesAfterTheCombo)
{
    COMBO_RECORD& r = ComboManager().records[0];
    r.summary.AddHit(1, 10, true, false);
    r.summary.AddHit(1, 10, true, false);
    // With two hits the counter leaves idle; this one frame takes it from -1 to 0 and sets the
    // fade to 1.
    UpdateComboDisplay();
    EXPECT_EQ(r.summary.comboTime, 1);
    EXPECT_GE(r.displayState, 0);
    EXPECT_EQ(r.displayFade, 1.0f);
    // Ended by hand, as this test sets up no battle whose fighters could end the combo. After 23
    // frames the fade is 1/24, and one more makes it idle.
    r.summary.running = 0;
    for (int i = 0; i < 23; ++i) UpdateComboDisplay();
    EXPECT_EQ(r.displayState, 255);
    EXPECT_GT(r.displayFade, 0.0f);
    UpdateComboDisplay();
    EXPECT_EQ(r.displayState, -1);
    EXPECT_EQ(r.displayFade, 0.0f);
}

TEST_F(ComboDisplay, TheComboDisplayTravelsWithTheBattle)
{
    battletest::SyntheticBattle b;
    ComboManager().records[1].summary.AddHit(3, 90, true, false);
    const std::vector<uint8_t> combo = Image();
    const std::vector<uint8_t> image = b.world.SaveState();
    // Clears the combo, so the match below shows that the battle image brought it back.
    ResetComboDisplay();
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(Image(), combo);

    // A battle image whose combo display is cut short is refused and the combo kept.
    ResetComboDisplay();
    const std::vector<uint8_t> fresh = Image();
    std::vector<uint8_t> cut(image.begin(), image.end() - 4);
    EXPECT_FALSE(b.world.LoadState(cut));
    EXPECT_EQ(Image(), fresh);
}

}  // namespace
