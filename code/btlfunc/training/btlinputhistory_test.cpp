/*
 * Checks how the input history builds, draws and restores its rows. The fixture points both sides
 * at a synthetic battle's fighters and swaps the cell drawer for a recorder, so drawing is
 * compared as a list of screen and sheet positions. Hold feeds input one frame at a time through
 * Update, which samples both sides, so holding one fighter's input also adds frames to the other's
 * history.
 */
#include "code/btlfunc/training/btlinputhistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"

namespace {

using namespace battletest;

struct Cell {
    int32_t x, y, srcX, srcY, w, h;
    bool operator==(const Cell&) const = default;
};
std::vector<Cell> g_cells;

// Sheet, colour and layer are dropped. The sheet is null in these tests, and the default drawer
// would return before drawing anything.
void RecordCell(D3DTEX_ST*, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h, uint32_t, int32_t)
{
    g_cells.push_back({x, y, srcX, srcY, w, h});
}

struct HistoryTest : ::testing::Test {
    SyntheticBattle b;
    CBtlInputHistory history;
    void SetUp() override
    {
        // Init resets both sides, so players and modes can only be assigned after it.
        history.Init(nullptr);
        history.sides[0].player = &b.P(0);
        history.sides[1].player = &b.P(1);
        history.sides[0].mode = history.sides[1].mode = INPUT_HISTORY_SIDE::kShown;
        g_cells.clear();
        SetInputIconCellDrawer(&RecordCell);
    }
    // The drawer pointer is global; null brings back the default so that later tests don't record
    // here.
    void TearDown() override { SetInputIconCellDrawer(nullptr); }
    void Hold(int slot, int dir, uint32_t buttons, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // The direction goes in the top byte and the buttons in the low bits, as UpdateSide
            // unpacks them.
            b.P(slot).input.current = (uint32_t(dir) << 24) | buttons;
            history.Update();
        }
    }
};

} // namespace

TEST_F(HistoryTest, ChangesOfDirectionOrButtonsStartRows)
{
    Hold(0, 6, 0, 3);
    Hold(0, 6, 1, 2);  // buttons alone
    Hold(0, 2, 1, 1);
    Hold(0, 2, 0x11, 1);  // a button outside the four attack buttons changes nothing
    const INPUT_HISTORY_SIDE& s = history.sides[0];
    EXPECT_EQ(s.head, 3);
    EXPECT_EQ(s.ring[1], (INPUT_HISTORY_ROW{6, 0, 3}));
    EXPECT_EQ(s.ring[2], (INPUT_HISTORY_ROW{6, 1, 2}));
    // 0x11 masked with 0xF is still 1, so the last two holds share one row of 2 frames.
    EXPECT_EQ(s.ring[3], (INPUT_HISTORY_ROW{2, 1, 2}));

    // Wrapping: 20 changes keep the last 16.
    for (int i = 0; i < 20; ++i) Hold(1, 1 + i % 9, uint32_t(i % 2), 1);
    // Neighbouring samples differ in direction, so 20 frames make 20 changes and the head passes
    // slot 15 once, ending at 4.
    EXPECT_EQ(history.sides[1].head, 20 % 16);

    // A computer-controlled fighter is neither sampled nor drawn; a hidden side is emptied.
    b.P(0).controlByte = 1;
    history.Update();
    EXPECT_EQ(history.sides[0].ring[1].frames, 0);
    b.P(0).controlByte = 0;
    Hold(1, 5, 0, 1);
    history.sides[1].mode = INPUT_HISTORY_SIDE::kHidden;
    history.Update();
    EXPECT_EQ(history.sides[1].ring, (std::array<INPUT_HISTORY_ROW, 16>{}));
}

TEST_F(HistoryTest, RowsDrawNewestFirstWithCappedCounts)
{
    Hold(0, 6, 0, 3);
    // Writing the count directly tests the 9999 cap without 12345 updates.
    history.sides[0].ring[history.sides[0].head].frames = 12345;
    Hold(0, 3, 5, 1);
    history.DrawSide(0);
    // Newest row: direction 3, buttons 5 (cells 1 and 1), count "1"; then 9999 on the next row.
    const std::vector<Cell> expected{
        {10, 180, 75, 0, 25, 25}, {35, 180, 64, 75, 64, 25}, {99, 180, 16, 152, 16, 20},
        {10, 208, 150, 0, 25, 25}, {35, 208, 0, 50, 64, 25}, {99, 208, 144, 152, 16, 20},
        {111, 208, 144, 152, 16, 20}, {123, 208, 144, 152, 16, 20}, {135, 208, 144, 152, 16, 20},
    };
    // Digits start at 10 + 89 = 99 and step by 12; the second row lies at 180 + 28 = 208.
    EXPECT_EQ(g_cells, expected);

    g_cells.clear();
    history.sides[1].longCounts = 0;
    Hold(1, 4, 0, 150);
    history.DrawSide(1);
    // The newest row "99" with short counts at the right edge, then the neutral row held before.
    ASSERT_GE(g_cells.size(), 4u);
    EXPECT_EQ(g_cells[0].x, 1158);
    EXPECT_EQ(g_cells[0].srcX, 4 * 25);
    EXPECT_EQ(g_cells[2].srcX, 9 * 16);
    EXPECT_EQ(g_cells[3].srcX, 9 * 16);
    // Cells 0-3 are the newest row's direction, buttons and two digits, so cell 4 opens the next
    // row.
    EXPECT_EQ(g_cells[4].y, 208);

    g_cells.clear();
    int32_t hidden = 1;
    history.Init(&hidden);
    history.sides[0].player = &b.P(0);
    history.sides[0].mode = INPUT_HISTORY_SIDE::kShown;
    // Update ignores the owner flag, so a row is recorded here and only its drawing is held back.
    Hold(0, 6, 0, 1);
    history.Draw();
    EXPECT_TRUE(g_cells.empty()) << "a hidden owner draws nothing";
}

TEST_F(HistoryTest, TheSnapshotRestoresRowsHeadsAndModes)
{
    Hold(0, 6, 0, 3);
    Hold(0, 2, 3, 2);
    Hold(1, 8, 0, 1);
    history.sides[1].mode = INPUT_HISTORY_SIDE::kFrozen;
    std::array<uint8_t, CBtlInputHistory::kStateSize> image{};
    ASSERT_EQ(history.SaveState(image), 436u);
    CBtlInputHistory other;
    other.Init(nullptr);
    other.sides[0].player = &b.P(0);
    ASSERT_EQ(other.LoadState(image), 436u);
    EXPECT_EQ(other.sides[0].ring, history.sides[0].ring);
    EXPECT_EQ(other.sides[0].head, history.sides[0].head);
    EXPECT_EQ(other.sides[1].mode, INPUT_HISTORY_SIDE::kFrozen);
    EXPECT_EQ(other.sides[0].player, &b.P(0)) << "players are kept";

    // Side 0's head is the big-endian word at byte 4, so byte 7 is its lowest; 16 is the first
    // value refused.
    image[4 + 3] = 16;  // side 0's head outside the ring
    CBtlInputHistory untouched;
    untouched.Init(nullptr);
    EXPECT_EQ(untouched.LoadState(image), 0u);
    // The image holds kFrozen for side 1, so kHidden shows that nothing from it was kept.
    EXPECT_EQ(untouched.sides[1].mode, INPUT_HISTORY_SIDE::kHidden);
}
