/*
 * Checks that the stage colour words survive both ways of being saved: the 12-byte block of their
 * own and the image of the whole battle. Each test changes the words, saves, resets and loads, so
 * the values read at the end can only have come from the saved data. The words are shared state,
 * so both tests also reset them on the way out.
 */
#include "code/btlbg/stagecolor.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"

namespace {

TEST(StageColors, SnapshotBlockAndReset)
{
    ResetStageColors();
    EXPECT_EQ(GetStageBgColor(), 0xFFFFFFFFu);
    EXPECT_EQ(GetStageBgSpecular(), 0u);
    EXPECT_EQ(GetStageCharaTint(), 0xFFFFFFFFu);

    SetStageBgColor(0x80102030u);
    SetStageBgSpecular(0x00FF8000u);
    std::array<uint8_t, 12> block{};
    ASSERT_EQ(SaveStageColorState(block), 12);
    // The untouched character tint comes first as FF FF FF FF, then background colour and
    // specular, high byte first.
    const std::array<uint8_t, 12> expected{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x10, 0x20, 0x30, 0x00, 0xFF, 0x80, 0x00};
    EXPECT_EQ(block, expected);

    ResetStageColors();
    ASSERT_EQ(LoadStageColorState(block), 12);
    EXPECT_EQ(GetStageBgColor(), 0x80102030u);
    EXPECT_EQ(GetStageBgSpecular(), 0x00FF8000u);

    // Eight bytes are too few, so the load must return 0 and keep the colour loaded before.
    const std::array<uint8_t, 8> shortBlock{};
    EXPECT_EQ(LoadStageColorState(shortBlock), 0);
    EXPECT_EQ(GetStageBgColor(), 0x80102030u);
    ResetStageColors();
}

// What a script's tint writes into the battle is what the stage draws with, and a battle image
// carries it back.
TEST(StageColors, TheBattleHoldsTheTintAcrossSaveAndLoad)
{
    battletest::SyntheticBattle b;
    ResetStageColors();
    b.world.scriptWords.stageColours.bgColour = int32_t(0x80402010u);  // as BMvEff.SetBgColor does
    b.world.scriptWords.stageColours.bgSpecular = 0x00102030;
    EXPECT_EQ(GetStageBgColor(), 0x80402010u);
    EXPECT_EQ(GetStageBgSpecular(), 0x00102030u);
    const std::vector<uint8_t> image = b.world.SaveState();
    ResetStageColors();
    EXPECT_EQ(GetStageBgColor(), 0xFFFFFFFFu);
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(GetStageBgColor(), 0x80402010u);
    EXPECT_EQ(GetStageBgSpecular(), 0x00102030u);
    ResetStageColors();
}

}  // namespace
