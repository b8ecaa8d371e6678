#include "code/scene_sub/coloredit.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// One character's information as the file writes it, read through the real script VM.
constexpr const char* kInfoFile = R"(
coloreditinfo <- {
    chara00_default = {
        color00 = [1, 2, 3, 4, 5, 6, 7, 8, 9],
        color01 = [22, -1, 21, 0],
    },
    chara00 = [
        { ViewNo = 7, List = [10, 11, 12], List_p1 = [13] },
        { ViewNo = [1, 2, 3, 4, 5, 6], Position1 = [5, 6, 7, 8], List_p0 = [20, 21], List = [99] },
        { Position0 = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], Position1 = [3], Position2 = [] },
    ],
    chara63_default = { color00 = [9, 9, 9, 9, 9, 9, 9, 9], color07 = [4] },
}
)";

class ColorEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("grpdat/coloredit/coloreditinfo.txt", kInfoFile);
        ASSERT_TRUE(info_.LoadFile());
        info_.Load();
    }

    TempDataFolder folder_;
    CColorEditInfo info_;
};

TEST_F(ColorEditTest, DefaultColoursKeepEightPartsInRange)
{
    const CharaColorSlots& defaults = info_.GetDefaults(0);
    EXPECT_EQ(defaults[0], (ColorRecord{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(defaults[1], (ColorRecord{0, 0, 21, 0, 0, 0, 0, 0}));
    EXPECT_EQ(defaults[2], ColorRecord{});
    // Characters past 63 read the records of character 63.
    EXPECT_EQ(info_.GetDefaults(70)[7], (ColorRecord{4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ColorEditTest, PartRecordsFollowTheFile)
{
    const ColorEditPartRecord& base = info_.GetRecord(0, 0);
    EXPECT_EQ(base.viewCount, 1);
    EXPECT_EQ(base.views[0], 7);
    // "List" stands in for a missing list 0; the pool keeps reading order.
    EXPECT_EQ(base.listLength[0], 3);
    EXPECT_EQ(info_.GetListItem(0, 0, 2, 0), 12);
    EXPECT_EQ(info_.GetListItem(0, 0, 0, 1), 13);
    EXPECT_EQ(info_.GetListItem(0, 0, 3, 0), 0);

    const ColorEditPartRecord& first = info_.GetRecord(0, 1);
    EXPECT_EQ(first.viewCount, 5);
    EXPECT_EQ(first.listLength[0], 2) << "List_p0 wins over List";
    EXPECT_EQ(info_.GetListItem(0, 1, 1, 0), 21);
    // Position0 missing, Position1 present: one set, left empty; the pairs of array 1 are lost.
    EXPECT_EQ(first.positionCount, 1);
    EXPECT_EQ(first.pointCount[0], 0);

    const ColorEditPartRecord& second = info_.GetRecord(0, 2);
    EXPECT_EQ(second.positionCount, 2);
    EXPECT_EQ(second.pointCount[0], 4) << "at most four pairs per set";
    EXPECT_EQ(second.points[0][3], (std::array<int32_t, 2>{7, 8}));
    EXPECT_EQ(second.pointCount[1], 0) << "one value is no pair";
    EXPECT_EQ(second.viewCount, 1);
    EXPECT_EQ(second.views[0], 0);
}

TEST_F(ColorEditTest, ResetCustomColoursCopiesDefaultsAndClearsTheLastBase)
{
    CCustomColorTable table;
    table.ResetAll(info_);
    EXPECT_EQ(table.GetSlot(0, 0), (ColorRecord{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(table.GetSlot(63, 0), (ColorRecord{0, 9, 9, 9, 9, 9, 9, 9}));
    table.ResetSlot(info_, 63, 0);
    EXPECT_EQ(table.GetSlot(63, 0)[0], 9);
}

TEST(ColorEditFile, MissingOrBrokenFileKeepsWhatWasRead)
{
    TempDataFolder folder;
    CColorEditInfo info;
    EXPECT_FALSE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0], ColorRecord{});

    folder.Write("grpdat/coloredit/coloreditinfo.txt", "coloreditinfo <- { chara00_default = { color00 = [3] } }");
    ASSERT_TRUE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0][0], 3);

    folder.Write("grpdat/coloredit/coloreditinfo.txt", "coloreditinfo <- { this does not compile");
    ASSERT_TRUE(info.LoadFile());
    info.Load();
    EXPECT_EQ(info.GetDefaults(0)[0][0], 3);
    info.FreeFile();
    EXPECT_FALSE(info.HasFile());
}

}  // namespace
