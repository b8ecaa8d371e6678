#include "code/loadcharaset/colourcompose.h"

#include <gtest/gtest.h>

namespace {

// Palette n, table t, index i carries (n, t, i) so every copied colour shows where it came from;
// second tables carry bit 31 in addition.
uint32_t Mark(int n, int t, int i) { return static_cast<uint32_t>(n << 16 | t << 8 | i); }

class ColourComposeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint8_t> file;
        auto le32 = [&](uint32_t v) {
            for (int b = 0; b < 4; ++b) file.push_back(static_cast<uint8_t>(v >> (8 * b)));
        };
        le32(4);  // four palettes in variant 0; the rows are then overwritten below
        for (int k = 0; k < 4 * 256; ++k) le32(0);
        ASSERT_TRUE(palettes_.ReadPalettes(file, 0));
        for (int n = 0; n < 4; ++n) {
            for (int t = 0; t < 8; ++t) {
                CCharaPalette::Row row{};
                CCharaPalette::Row second{};
                for (int i = 0; i < 256; ++i) {
                    row[i] = Mark(n, t, i);
                    second[i] = Mark(n, t, i) | 0x80000000u;
                }
                SetPaletteRow(palettes_, n, t, row.data());
                SetPaletteAltRow(palettes_, n, t, second.data());
            }
        }
        builder_.AttachPalette(&palettes_);
    }

    CCharaPalette palettes_;
    ColorEditPaletteBuilder builder_;
};

TEST_F(ColourComposeTest, EqualPartsGiveTheStandardPaletteInEveryTable)
{
    builder_.partColours.fill(2);
    builder_.lists[3][4] = {1, 2, 3};
    ASSERT_TRUE(builder_.Compose());
    for (int t = 0; t < 8; ++t) {
        for (int i : {0, 1, 255}) {
            EXPECT_EQ(builder_.GetBlock(t)[i], Mark(2, t, i));
            EXPECT_EQ(builder_.GetBlock(8 + t)[i], Mark(2, t, i) | 0x80000000u);
        }
    }
}

TEST_F(ColourComposeTest, PartsCopyTheirListedIndicesOnly)
{
    builder_.partColours = {1, 3, 1, 2, 1, 1, 1, 1};
    builder_.lists[0][1] = {5, 6, -1, 256};  // indices outside 0-255 are ignored
    builder_.lists[2][3] = {7};
    builder_.lists[0][2] = {9};              // part 2 uses the base colour: nothing changes
    ASSERT_TRUE(builder_.Compose());
    EXPECT_EQ(builder_.GetBlock(0)[5], Mark(3, 0, 5));
    EXPECT_EQ(builder_.GetBlock(8)[6], Mark(3, 0, 6) | 0x80000000u);
    EXPECT_EQ(builder_.GetBlock(0)[4], Mark(1, 0, 4));
    EXPECT_EQ(builder_.GetBlock(0)[9], Mark(1, 0, 9));
    EXPECT_EQ(builder_.GetBlock(2)[7], Mark(2, 2, 7));
    // A part whose list for table 1 is empty keeps the base colours there.
    EXPECT_EQ(builder_.GetBlock(1)[5], Mark(1, 1, 5));

    // A part colour outside the set leaves the palette selected before.
    builder_.partColours = {1, 70, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(builder_.Compose());
    EXPECT_EQ(builder_.GetBlock(0)[5], Mark(1, 0, 5));
}

TEST_F(ColourComposeTest, NoPaletteSetOrAnEmptyOneComposesNothing)
{
    ColorEditPaletteBuilder empty;
    EXPECT_FALSE(empty.Compose());
    EXPECT_FALSE(empty.AttachPalette(nullptr));
    CCharaPalette none;
    ASSERT_TRUE(empty.AttachPalette(&none));
    EXPECT_FALSE(empty.Compose());
}

TEST_F(ColourComposeTest, FillListsTakesTheSuppliedListsOfPartsOneToSeven)
{
    SetColourPartListLoader([](int32_t chara, int32_t list, std::array<std::vector<int32_t>, 8>& parts) {
        for (int k = 0; k < 8; ++k) parts[k] = {chara, list, k};
    });
    builder_.lists[2][5] = {1};
    builder_.FillLists(4, 2);
    EXPECT_TRUE(builder_.lists[2][0].empty());
    EXPECT_EQ(builder_.lists[2][5], (std::vector<int32_t>{4, 2, 5}));
    EXPECT_TRUE(builder_.lists[1][5].empty());
    SetColourPartListLoader(nullptr);
    builder_.FillLists(4, 2);
    EXPECT_TRUE(builder_.lists[2][5].empty());
}

}  // namespace
