// The colour pages' and the menu character page's rules without their pictures: the chooser's grid
// wrap, the colour list opening on the default colour, and buying and switching menu characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/announcechara.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizecolorlist.h"
#include "code/scene/customize/customizedefaultcolor.h"
#include "code/scene/customize/customizemenucharacter.h"
#include "code/scene_sub/scenedlgbase.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// ---- the chooser's grid ---------------------------------------------------------------------

class ChooserGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.listCount = 28;
        for (int32_t i = 0; i < 28; ++i) page.charaList[size_t(i)].chara = i;
    }
    void TearDown() override
    {
        DefaultColorCursor() = DefaultColorCursorState{};
        DefaultColorChara() = 0;
    }
    static void PutCursor(int32_t row, int32_t column) { DefaultColorCursor() = {row, column}; }

    CCustomizeMenuDefaultColorCSel page;
};

// With 28 characters row 2 holds eight cells; moves wrap and skip the empty cells.
TEST_F(ChooserGrid, MovesWrapRoundTheEmptyCellsOfTheLastRow)
{
    struct Case {
        int32_t row, column;
        uint8_t direction;
        int32_t toRow, toColumn;
    };
    const Case cases[] = {
        {2, 7, 6, 2, 0},  // right from the last cell of row 2 wraps to its first
        {0, 9, 8, 1, 9},  // up from row 0 passes the empty cell of row 2
        {1, 9, 2, 0, 9},  // down into the empty cell lands on row 0
        {2, 0, 4, 2, 7},  // left from the first cell of row 2 wraps to its last
        {0, 0, 8, 2, 0},
        {2, 3, 2, 0, 3},
    };
    for (const Case& c : cases) {
        PutCursor(c.row, c.column);
        EXPECT_TRUE(page.StepCursor(c.direction));
        EXPECT_EQ(DefaultColorCursor().row, c.toRow) << c.row << "," << c.column << " dir " << int(c.direction);
        EXPECT_EQ(DefaultColorCursor().column, c.toColumn) << c.row << "," << c.column << " dir " << int(c.direction);
        EXPECT_EQ(DefaultColorChara(), 10 * c.toRow + c.toColumn) << "the chosen character follows the cursor";
    }
}

// A cell whose list entry is no character index 0-27 cannot be reached: the cursor goes back.
TEST_F(ChooserGrid, ACellWithoutAUsableCharacterSendsTheCursorBack)
{
    page.charaList[1].chara = 40;
    PutCursor(0, 0);
    DefaultColorChara() = 0;
    EXPECT_FALSE(page.StepCursor(6));
    EXPECT_EQ(DefaultColorCursor().column, 0);
    EXPECT_EQ(DefaultColorChara(), 0);
    EXPECT_FALSE(page.StepCursor(0)) << "no direction, no move";
}

// ---- the colour list ------------------------------------------------------------------------

// One character in the table, so that its 47 colours may be chosen.
constexpr const char* kOneCharaTable =
    "Chara_Table <- {\n"
    "  Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\", order = 1 } ],\n"
    "  SelectTable = [ [0] ],\n"
    "  SelectDefault = [0, 0],\n"
    "};\n";

class ColourList : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt", kOneCharaTable);
        ASSERT_TRUE(LoadBtlCharaTable());
        DefaultColorChara() = 0;
        RecordChangedFlag() = 0;
    }
    void TearDown() override
    {
        SetCharaDefaultColor(0, 0);
        RecordChangedFlag() = 0;
        GetBtlCharaTable().Release();
    }
    TempDataFolder folder_;
};

// The list opens on the default colour, already scrolled into the window and with no glide left;
// Triangle rebuilds it and goes back to the first item, scrolling back to the top.
TEST_F(ColourList, OpensScrolledToTheDefaultColourAndTriangleReturnsToTheTop)
{
    SetCharaDefaultColor(0, 30);
    CCustomizeMenuColor page;
    page.Init();
    ASSERT_EQ(page.entryCount, 47);
    ASSERT_EQ(page.items.GetSelection(), 30);
    const CSelectEntry* item = page.items.GetSelected();
    EXPECT_EQ(item->y, 170 * 6);
    EXPECT_EQ(page.grid.cursorTween.active, 0);
    EXPECT_EQ(page.grid.scrollTween.active, 0);
    EXPECT_EQ(page.grid.cursorY, item->y);
    const int32_t inWindow = item->y - page.grid.scrollY;
    EXPECT_GE(inWindow, 48);
    EXPECT_LE(inWindow, 256);
    EXPECT_GT(page.grid.scrollY, 0);

    page.RebuildItems(true);
    EXPECT_EQ(page.ownedOnly, 1);
    EXPECT_EQ(page.items.GetCount(), 47) << "every colour is available: the same items return";
    EXPECT_EQ(page.items.GetSelection(), 0);
    for (int i = 0; i < 4; ++i) page.grid.Step();
    EXPECT_EQ(page.grid.scrollY, 0);
    EXPECT_EQ(page.EntryOfItem(44)->colour, 44);
}

// Thumbnails: 15 a sheet; the custom colours have none.
TEST(ColourThumbnails, FifteenCellsASheetAndNoneForCustomColours)
{
    int32_t sheet = -1, x = -1, y = -1;
    ASSERT_TRUE(ColorThumbnailCell(16, sheet, x, y));
    EXPECT_EQ(sheet, 1);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(ColorThumbnailCell(44, sheet, x, y));
    EXPECT_EQ(sheet, 2);
    EXPECT_EQ(x, 384);
    EXPECT_EQ(y, 336);
    EXPECT_FALSE(ColorThumbnailCell(45, sheet, x, y));
}

// Confirming the default again changes nothing; another colour sets the byte and marks the record.
TEST_F(ColourList, OnlyAChangedDefaultMarksTheRecord)
{
    SetCharaDefaultColor(0, 5);
    RecordChangedFlag() = 0;
    SetCharaDefaultColor(0, 5);
    EXPECT_EQ(RecordChangedFlag(), 0);
    SetCharaDefaultColor(0, 44);
    EXPECT_EQ(RecordChangedFlag(), 1);
    EXPECT_EQ(GetCharaDefaultColor(0), 44);
    SetCharaDefaultColor(0, 47);
    EXPECT_EQ(GetCharaDefaultColor(0), 44) << "no colour beyond 46";
}

// ---- menu characters ------------------------------------------------------------------------

class MenuCharacters : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        AnnounceCharaTable& t = GetAnnounceCharaTable();
        t = AnnounceCharaTable{};
        AddRow("Ada", 3, 50, 3);   // usable by its voice
        AddRow("Bea", 1, 51, 4);   // buy-only although its voice is present
        AddRow("Cid", 2, 52, 22);  // never sold, voice missing
        AddRow("Far", 3, 64, 5);   // a slot outside the switch tables
        AddRow("Dot", 3, 53, 6);
        page.itemCount = t.count;
        for (int32_t i = 0; i < t.count; ++i) {
            const AnnounceCharaRow& r = t.rows[size_t(i)];
            page.items[size_t(i)] = {i, r.slot, &r, CCustomizeMenuMenuCharacter::kPrice, r.voice, r.picture, r.kind};
        }
        SetMenuCharaOn(50, true);
    }
    void TearDown() override
    {
        Clean();
        GetAnnounceCharaTable() = AnnounceCharaTable{};
    }
    static void Clean()
    {
        CSystemSaveData& save = GetSystemSaveData();
        for (uint32_t s = 0; s < 64; ++s) {
            save.SetFlag(CSystemSaveData::FlagTable::C64a, s, 0);
            save.SetFlag(CSystemSaveData::FlagTable::C64b, s, 0);
            save.SetFlag(CSystemSaveData::FlagTable::CharaFlags, s, 1);
        }
        CustomizeMessageDlg().state = 0;
        SetPointWallet(0);
        RecordChangedFlag() = 0;
    }
    static void AddRow(const char* name, int32_t kind, int32_t slot, int32_t voice)
    {
        AnnounceCharaTable& t = GetAnnounceCharaTable();
        AnnounceCharaRow& r = t.rows[size_t(t.count++)];
        std::snprintf(r.name, sizeof r.name, "%s", name);
        r.kind = kind;
        r.slot = slot;
        r.voice = voice;
    }
    static bool Off(int32_t slot) { return GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::CharaFlags, uint32_t(slot)) == 1; }
    const CCustomizeMenuMenuCharacter::Item& Item(int32_t i) const { return page.items[size_t(i)]; }

    CCustomizeMenuMenuCharacter page;
};

// The last menu character switched on stays on; with two, confirm switches one off, its off flag
// following.
TEST_F(MenuCharacters, TheLastOneSwitchedOnCannotGoOff)
{
    page.ConfirmItem(Item(0));
    EXPECT_TRUE(IsMenuCharaOn(50));
    EXPECT_FALSE(Off(50));
    page.ConfirmItem(Item(4));
    EXPECT_TRUE(IsMenuCharaOn(53));
    EXPECT_FALSE(Off(53));
    page.ConfirmItem(Item(0));
    EXPECT_FALSE(IsMenuCharaOn(50));
    EXPECT_TRUE(Off(50));
    EXPECT_EQ(GetSystemSettingData().GetSystemVoiceChoice(), 1);
}

// A buy-only row is sold even with its voice present: 5,000 points ask, 4,999 show the notice; a
// never-sold row and a slot beyond the tables are refused without a window.
TEST_F(MenuCharacters, BuyingAsksWithEnoughPointsAndRefusesWhatCannotBeSold)
{
    EXPECT_FALSE(IsMenuCharaUsable(*Item(1).entry));
    SetPointWallet(4999);
    page.ConfirmItem(Item(1));
    EXPECT_NE(CustomizeMessageDlg().state, 0);
    EXPECT_EQ(page.pendingPurchase, nullptr) << "the notice";
    CustomizeMessageDlg().state = 0;

    SetPointWallet(5000);
    page.ConfirmItem(Item(1));
    EXPECT_NE(CustomizeMessageDlg().state, 0);
    EXPECT_EQ(page.pendingPurchase, &Item(1)) << "the question";
    CustomizeMessageDlg().state = 0;
    page.pendingPurchase = nullptr;

    for (int32_t refused : {2, 3}) {
        page.ConfirmItem(Item(refused));
        EXPECT_EQ(CustomizeMessageDlg().state, 0);
        EXPECT_EQ(page.pendingPurchase, nullptr);
    }
    EXPECT_FALSE(IsMenuCharaOn(52));
    EXPECT_FALSE(IsMenuCharaOn(64));
    EXPECT_FALSE(IsMenuCharaOwned(64));
}

// YES to the question pays, owns and switches the row on.
TEST_F(MenuCharacters, ABoughtRowIsOwnedAndOnAtOnce)
{
    SetPointWallet(7000);
    page.ConfirmItem(Item(1));
    CustomizeMessageDlg().state = 0;
    page.ApplyPurchaseAnswer(true);
    EXPECT_EQ(GetWalletPoints(), 2000u);
    EXPECT_TRUE(IsMenuCharaOwned(51));
    EXPECT_TRUE(IsMenuCharaOn(51));
    EXPECT_FALSE(Off(51));
    EXPECT_EQ(RecordChangedFlag(), 1);
    EXPECT_EQ(page.pendingPurchase, nullptr);
    page.ApplyPurchaseAnswer(true);
    EXPECT_EQ(GetWalletPoints(), 2000u) << "an answer without a question pays nothing";
}

}  // namespace
