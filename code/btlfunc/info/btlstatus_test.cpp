/*
 * Checks the battle status image and reset on local records, so no state is shared between the
 * tests. The first test saves a record with distinctive values, checks words at fixed offsets,
 * then loads the image into a differing record and saves again to compare bytes. The second covers
 * buffers that are too short and the fields that survive a reset.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"

namespace {

// Assembles the big-endian word by hand, so the offsets are checked without relying on LoadState.
uint32_t WordAt(const std::vector<uint8_t>& image, size_t offset)
{
    return uint32_t(image[offset]) << 24 | uint32_t(image[offset + 1]) << 16 | uint32_t(image[offset + 2]) << 8 |
           image[offset + 3];
}

TEST(BattleStatusImage, FieldsSitAtTheirOffsetsAndOnlySixOrderEntriesTravel)
{
    BTL_STATUS s;
    s.frameAdvanced = 1;
    s.stepCount = 500;
    s.logicFrames = 400;
    s.liveFrames = 300;
    s.demo = 1;
    s.hitMarker = 255;
    for (int i = 0; i < 12; ++i) {
        s.orderFirst[size_t(i)] = i;
        // The second ordering starts at 20 so that a swap with the first would show in the
        // interleaved words.
        s.orderSecond[size_t(i)] = 20 + i;
    }
    s.battleBgm = -2;
    s.localSide = 1;
    s.battleMode = 3;
    s.playKind = 4;
    s.requestedKind = 7;
    s.specialComLevel = 3;
    s.keepKind = 1;
    s.trainingRecovery = {4, 4, 1, 4};
    s.rules = BTL_RULES{1, 3, 0, 4, 9};
    s.stageTableId = 2;
    // Four spare bytes hold a marker that reveals a write beyond the image.
    std::vector<uint8_t> image(BTL_STATUS::kImageSize + 4, 0xEE);
    ASSERT_EQ(s.SaveState(image), 156u);
    // Seven words precede the orderings, so pair i sits at 28 + 8 * i and 32 + 8 * i; six pairs
    // end at 76, where battleBgm follows.
    const std::array<std::pair<size_t, uint32_t>, 18> expected{{
        {0, 1}, {4, 500}, {8, 400}, {12, 300}, {16, 1}, {24, 255},
        {28, 0}, {32, 20}, {28 + 8 * 5, 5}, {32 + 8 * 5, 25},
        {76, uint32_t(-2)}, {80, 1}, {88, 3}, {92, 4}, {96, 7}, {108, 3}, {112, 1}, {128, 1},
    }};
    for (const auto& [offset, value] : expected) EXPECT_EQ(WordAt(image, offset), value) << offset;
    EXPECT_EQ(WordAt(image, 136), 1u);
    EXPECT_EQ(WordAt(image, 152), 9u);
    EXPECT_EQ(image[156], 0xEE) << "nothing past the image";

    // Into a record with other orderings and stage words: entries 6-11 and the stage-table words
    // stay as they were; everything saved comes back.
    BTL_STATUS back;
    // 99 differs from both the default 12 and the saved record's 8, so either overwriting it would
    // be noticed.
    back.orderFirst[8] = 99;
    back.stageTableId = 5;
    ASSERT_EQ(back.LoadState(image), 156u);
    EXPECT_EQ(back.orderFirst[5], 5);
    EXPECT_EQ(back.orderSecond[5], 25);
    EXPECT_EQ(back.orderFirst[6], 12);
    EXPECT_EQ(back.orderFirst[8], 99);
    EXPECT_EQ(back.stageTableId, 5);
    EXPECT_EQ(back.rules.timeSpeed, 4);
    EXPECT_EQ(back.trainingRecovery, s.trainingRecovery);
    std::vector<uint8_t> again(BTL_STATUS::kImageSize);
    back.SaveState(again);
    // Saving the loaded record must reproduce all 156 bytes, which also covers words not checked
    // one by one above.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), image.begin()));
}

TEST(BattleStatusImage, AShortImageIsRefusedAndResetKeepsWhatItShould)
{
    BTL_STATUS s;
    s.battleMode = 2;
    // One byte less than the image needs, the largest size that must be refused.
    std::vector<uint8_t> image(155, 0);
    EXPECT_EQ(s.SaveState(image), 0u);
    EXPECT_EQ(s.LoadState(image), 0u);
    EXPECT_EQ(s.battleMode, 2) << "unchanged";

    // These fields get values unlike their defaults, so that both keeping and resetting them can
    // be observed.
    s.stage01Flag = 1;
    s.reserved = 77;
    s.trainingRecovery = {1, 1, 0, 1};
    s.stageTableId = 3;
    s.rules.comLevel = 4;
    s.orderFirst[0] = 0;
    s.Reset();
    EXPECT_EQ(s.battleMode, 0);
    EXPECT_EQ(s.playKind, -1);
    EXPECT_EQ(s.requestedKind, -1);
    EXPECT_EQ(s.specialComLevel, 4);
    EXPECT_EQ(s.stageTableId, -1);
    EXPECT_EQ(s.orderFirst[0], 12);
    EXPECT_EQ(s.rules.comLevel, 2);
    EXPECT_EQ(s.rules.systemVoiceId, -1);
    EXPECT_EQ(s.stage01Flag, 1);
    EXPECT_EQ(s.reserved, 77);
    EXPECT_EQ(s.trainingRecovery, (std::array<int32_t, 4>{1, 1, 0, 1}));
}

}  // namespace
