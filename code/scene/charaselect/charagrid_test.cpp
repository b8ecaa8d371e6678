// The character grid operations on a small table: walks with wrapping and skipped cells, cell
// lookup, a side's cursor and the random pick.
#include "code/scene/charaselect/charagrid.h"

#include <gtest/gtest.h>

#include <set>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Characters 0-4: 2 cannot be chosen, 3 is never picked at random, 4 is not alive.
// Grid (3 columns):  0  -1   1
//                   99   2   3
//                    4  -1  -1
constexpr const char* kTable =
    "Chara_Table <- {\n"
    "  Status = [\n"
    "    { name_short = \"a\", name_long = \"A\", name_str = \"A\" },\n"
    "    { name_short = \"b\", name_long = \"B\", name_str = \"B\" },\n"
    "    { name_short = \"c\", name_long = \"C\", name_str = \"C\", unselect = 1 },\n"
    "    { name_short = \"d\", name_long = \"D\", name_str = \"D\", norandom = 1 },\n"
    "    { name_short = \"e\", name_long = \"E\", name_str = \"E\", isAlive = 0 },\n"
    "  ],\n"
    "  SelectTable = [ [0, -1, 1], [99, 2, 3], [4, -1, -1] ],\n"
    "  SelectDefault = [0, 1],\n"
    "};\n";

class CharaGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt", kTable);
        ASSERT_TRUE(LoadBtlCharaTable());
        ASSERT_EQ(GetBtlCharaTable().GetColumnCount(), 3);
    }
    void TearDown() override { GetBtlCharaTable().Release(); }
    TempDataFolder folder_;
};

}  // namespace

TEST_F(CharaGrid, WalksWrapAndSkipCellsThatCannotBeChosen)
{
    struct Case {
        int32_t start, direction, end;
        bool moved;
    };
    const Case cases[] = {
        {0, 6, 2, true},   // skips the empty cell
        {2, 6, 0, true},   // wraps within the row
        {0, 4, 2, true},   // wraps backwards
        {0, 2, 3, true},   // down onto the random cell
        {3, 2, 0, true},   // the row of 4 (not alive) and the empty cells is skipped, wrapping to row 0
        {1, 2, 1, false},  // a column of empty and unchosen cells: back on the start cell
        {5, 8, 2, true},   // up from 3 to 1
        {0, 5, 0, false},  // not a direction
    };
    for (const Case& c : cases) {
        int32_t cursor = c.start;
        EXPECT_EQ(MoveCharaGridCursor(c.direction, cursor), c.moved) << c.start << " " << c.direction;
        EXPECT_EQ(cursor, c.end) << c.start << " " << c.direction;
    }
}

TEST_F(CharaGrid, CellsCursorsAndTheRandomPick)
{
    int32_t column = -1, row = -1;
    EXPECT_EQ(FindCharaGridCell(99, &column, &row), 3);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(FindCharaGridCell(7, nullptr, nullptr), -1);

    EXPECT_EQ(SetSideCursorToChara(0, 3), 3);
    EXPECT_EQ(CharaSelectCursor(0), 5);
    EXPECT_EQ(SetSideCursorToChara(0, 2), 0) << "not selectable: side 0 falls back to character 0";
    EXPECT_EQ(CharaSelectCursor(0), 0);
    EXPECT_EQ(SetSideCursorToChara(1, 9), 1);
    EXPECT_EQ(CharaSelectCursor(1), 2);

    // Only 0 and 1 may be picked; excluding one leaves the other.
    GetCharaSelectRandom().Seed(77);
    std::set<int32_t> picked;
    for (int i = 0; i < 50; ++i) picked.insert(PickRandomChara(-1));
    EXPECT_EQ(picked, (std::set<int32_t>{0, 1}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PickRandomChara(0), 1);
}

TEST(CharaGridEmpty, NoGridNoCellsAndNoPick)
{
    GetBtlCharaTable().Release();
    int32_t cursor = 0;
    EXPECT_FALSE(MoveCharaGridCursor(6, cursor));
    EXPECT_EQ(FindCharaGridCell(0, nullptr, nullptr), -1);
    EXPECT_EQ(PickRandomChara(-1), 0);
    EXPECT_EQ(SetSideCursorToChara(1, 0), 1);
    EXPECT_EQ(CharaSelectCursor(1), 0);
}
