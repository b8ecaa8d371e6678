// The player info page's rules: which entry a line may take, the held key that stops silently at
// the end of a long list, and the no-title answer.
#include "code/scene/customize/customizeplayerinfo.h"

#include <gtest/gtest.h>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizecardmenus.h"
#include "code/scene/customize/customizemenuparts.h"

namespace {

// The save data, menu cursor and changed flag are global and outlive a test, so the choices are
// set before and after each one and the other two are reset afterwards.
class PlayerInfoPage : public ::testing::Test {
protected:
    void SetUp() override { Choose(1, 10, 6); }
    void TearDown() override
    {
        Choose(1, 10, 6);
        CardInfoMenuCursor() = 0;
        RecordChangedFlag() = 0;
    }
    static void Choose(uint8_t a, uint8_t b, uint8_t c)
    {
        const uint8_t values[3] = {a, b, c};
        for (int line = 0; line < 3; ++line) GetSystemSaveData().SetSettingByte(line, values[line]);
    }
};

TEST_F(PlayerInfoPage, AnEntryStandsOnOneLineOnlyExceptEntryZero)
{
    CCustomizeMenuPlayerInfo page;
    Choose(5, 10, 6);
    CardInfoMenuCursor() = 1;
    RecordChangedFlag() = 0;
    EXPECT_FALSE(page.StoreChoice(5));  // line 0 shows it
    EXPECT_EQ(GetSystemSaveData().GetSettingByte(1), 10);
    EXPECT_EQ(RecordChangedFlag(), 0);

    // A leftover parameter is planted to show that a new choice zeroes it.
    GetLocalPlayerResult().infoLineParams[1][2] = 7;
    EXPECT_TRUE(page.StoreChoice(3));
    EXPECT_EQ(GetSystemSaveData().GetSettingByte(1), 3);
    EXPECT_EQ(GetLocalPlayerResult().GetInfoLineKind(1), 3);
    EXPECT_EQ(GetLocalPlayerResult().infoLineParams[1][2], 0);
    EXPECT_EQ(RecordChangedFlag(), 1);

    for (int32_t line = 0; line < 3; ++line) {
        CardInfoMenuCursor() = line;
        EXPECT_TRUE(page.StoreChoice(0)) << line;
    }
}

TEST(CustomizeListCursor, TwentyEntriesWrapOnlyOnAFreshPressAndAHeldKeyStopsSilently)
{
    // Row -1 is what an up step from row 0 leaves. With 13 rows visible the wrap lands on entry
    // 19: top 7 plus row 12.
    int32_t row = -1, top = 0;
    EXPECT_TRUE(ClampCustomizeListCursor(20, row, top, false, false));
    EXPECT_EQ(top, 7);
    EXPECT_EQ(row, 12);
    row = -1;
    top = 0;
    // The false return is what keeps HandleInput from playing the move sound.
    EXPECT_FALSE(ClampCustomizeListCursor(20, row, top, true, false));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(row, 0);
    // Five entries fit the window, so a row past the end goes to the first even with down held.
    row = 2 + 12;
    top = 0;
    EXPECT_TRUE(ClampCustomizeListCursor(5, row, top, false, true));  // right from row 2 of 5: row 0
    EXPECT_EQ(row, 0);
}

TEST_F(PlayerInfoPage, NoTitleEmptiesTheTitleAndASpecialTitlesFigure)
{
    CPlayerResult& record = GetLocalPlayerResult();
    record.SetTitle("Iron Fist");
    GetSystemSaveData().SetSelectionText(0, "Iron");
    // Title kind 1 is the case in which clearing also empties profile slot 2, so slot 2 gets a
    // nonzero part first.
    record.SetWord(record_block::kTitleKind, 1);
    record.SetProfileSlot(2, 4);
    ClearCustomizeTitle();
    EXPECT_STREQ(record.GetTitle(), "");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(0), "");
    EXPECT_EQ(record.Word(record_block::kTitleKind), 0u);
    EXPECT_EQ(record.GetProfileSlot(2), 0);
    EXPECT_EQ(RecordChangedFlag(), 1);
}

}  // namespace
