// The custom colour editor's rules without its screens: the grid cursor around empty cells, the
// colour list's wrap with its ten rows, and the random fill that keeps locked lines.
#include "code/scene/customize/customizecoloreditor.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/unlockavail.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

constexpr const char* kEditorCharaTable =
    "Chara_Table <- {\n"
    "  Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\", order = 1 } ],\n"
    "  SelectTable = [ [0] ],\n"
    "  SelectDefault = [0, 0],\n"
    "};\n";

class ColourEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt", kEditorCharaTable);
        ASSERT_TRUE(LoadBtlCharaTable());
        RebuildCharaColorAvailability();
        ColorEditor_Reset();
        ColorEditorState& e = GetColorEditorState();
        e.cells.fill(CharaGridCell{});
        e.cells[0] = CharaGridCell{0, 0};
        ColorEditorWorkingColors().fill(0);
        GetCustomColorRecords().At(0, 0) = {};
        RecordChangedFlag() = 0;
    }
    void TearDown() override
    {
        ColorEditor_Reset();
        GetCustomColorRecords().At(0, 0) = {};
        ColorEditorWorkingColors().fill(0);
        RecordChangedFlag() = 0;
        GetBtlCharaTable().Release();
        RebuildCharaColorAvailability();
    }
    TempDataFolder folder_;
};

// Twenty-eight characters fill rows 0 and 1 and eight cells of row 2.
TEST_F(ColourEditor, GridMovesIntoEmptyCellsLandOnFilledOnes)
{
    ColorEditorState& e = GetColorEditorState();
    for (int32_t k = 0; k < 28; ++k) e.cells[size_t(3 * (k % 10) + k / 10)] = CharaGridCell{k, k};
    struct Case {
        int32_t fromColumn, fromRow, direction, movedColumn, movedRow, toColumn, toRow;
    };
    const Case cases[] = {
        {9, 0, 8, 9, 2, 9, 1},  // up from row 0 past the empty row 2 cell
        {9, 1, 2, 9, 2, 9, 0},  // down into the empty cell lands on row 0
        {3, 0, 8, 3, 2, 3, 2},  // a filled cell stays
    };
    for (const Case& c : cases) {
        e.gridColumn = c.movedColumn;
        e.gridRow = c.movedRow;
        ColorEditor_SettleGrid(c.direction, c.fromColumn, c.fromRow);
        EXPECT_EQ(e.gridColumn, c.toColumn) << c.fromColumn << "," << c.fromRow;
        EXPECT_EQ(e.gridRow, c.toRow) << c.fromColumn << "," << c.fromRow;
    }
    // A column without any character sends the cursor back.
    e.cells.fill(CharaGridCell{});
    e.cells[0] = CharaGridCell{0, 0};
    e.gridColumn = 0;
    e.gridRow = 1;
    ColorEditor_SettleGrid(2, 0, 0);
    EXPECT_EQ(e.gridRow, 0);
    e.gridColumn = 5;
    e.gridRow = 0;
    ColorEditor_SettleGrid(6, 0, 0);
    EXPECT_EQ(e.gridColumn, 0) << "a sideways move onto an empty cell goes back";
}

// A full list offers all 42 colours; the list wraps at both ends, showing its last ten rows after
// wrapping up and its first ten after wrapping down, and scrolls one row at its edges.
TEST_F(ColourEditor, TheColourListWrapsAtBothEndsWithTenRowsShown)
{
    ColorEditorState& e = GetColorEditorState();
    ASSERT_EQ(CountAvailableColors(0), 42);
    e.line = 0;
    ColorEditor_StepList(8);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 41) << "up from the first colour: the last, colour 42 on screen";
    EXPECT_EQ(e.listTop, 32);
    ColorEditor_StepList(2);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 0);
    EXPECT_EQ(e.listTop, 0);
    for (int i = 0; i < 9; ++i) ColorEditor_StepList(2);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 9);
    EXPECT_EQ(e.listTop, 0) << "the tenth row is still shown";
    ColorEditor_StepList(2);
    EXPECT_EQ(ColorEditorWorkingColors()[0], 10);
    EXPECT_EQ(e.listTop, 1);
    EXPECT_EQ(ColorEditor_ListPosition(), 10);
}

// The random fill leaves locked lines, writes only the table and does not mark the record.
TEST_F(ColourEditor, TheRandomFillSkipsLockedLines)
{
    ColorEditorState& e = GetColorEditorState();
    auto& record = GetCustomColorRecords().At(0, 0);
    record = {7, 7, 7, 7, 7, 7, 5, 5};
    e.lineLocked[2] = 1;
    ColorEditor_RandomFill();
    EXPECT_EQ(record[2], 7);
    EXPECT_EQ(record[6], 5) << "entries 6 and 7 are never touched";
    EXPECT_EQ(record[7], 5);
    for (int32_t line = 0; line < 6; ++line) {
        EXPECT_GE(record[size_t(line)], 0);
        EXPECT_LE(record[size_t(line)], 41);
    }
    EXPECT_EQ(ColorEditorWorkingColors()[2], 7) << "the fighter shows the filled record";
    EXPECT_EQ(RecordChangedFlag(), 0);
}

}  // namespace
