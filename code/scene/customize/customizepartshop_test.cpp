// The card part shops' rules without their pictures: the list filters, the cursor clamp with its
// wrap on a fresh press, and what buying one part or all of them pays and records.
#include "code/scene/customize/customizepartshop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/playercard/customizeitems.h"

namespace {

struct ShopItem {
    int32_t id, kind, price;
};

void ClearOwnedList(PlayerBoardLayer layer)
{
    CSystemSaveData& save = GetSystemSaveData();
    std::memset(save.bytes.data() + CSystemSaveData::kListCounts + 4 * size_t(layer), 0, 4);
}

class PartShop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearOwnedList(PlayerBoardLayer::Chara);
        GetSystemSaveData().AppendListEntry(int(PlayerBoardLayer::Chara), 0);
        GetSystemSaveData().SetPointsSpentTotal(0);
        GetLocalPlayerResult().SetProfileSlot(2, 0);
        RecordChangedFlag() = 0;
        SetPointWallet(0);
    }
    void TearDown() override
    {
        CustomizeItemListOf(PlayerBoardLayer::Chara).count = 0;
        ClearOwnedList(PlayerBoardLayer::Chara);
        GetSystemSaveData().AppendListEntry(int(PlayerBoardLayer::Chara), 0);
        SetPointWallet(0);
        GetSystemSaveData().SetPointsSpentTotal(0);
        RecordChangedFlag() = 0;
    }
    // The character list with the items; the page's owned flags marked from the save's list.
    void Fill(const std::vector<ShopItem>& items)
    {
        CustomizeItemList& list = CustomizeItemListOf(PlayerBoardLayer::Chara);
        list.count = 0;
        for (const ShopItem& item : items) {
            CustomizeItemRow& row = list.rows[list.count];
            row.index = int32_t(list.count);
            row.id = item.id;
            row.name = "part";
            row.kind = item.kind;
            row.price = item.price;
            ++list.count;
        }
        page.CatchUpOwned();
        page.RebuildList(0);
    }
    void FillCount(int32_t n)
    {
        std::vector<ShopItem> items;
        for (int32_t k = 0; k < n; ++k) items.push_back({k + 1, 0, 10});
        Fill(items);
    }

    CCustomizeMenuChara page;
};

TEST_F(PartShop, CursorClampWrapsShortListsAndLongOnesOnlyOnAFreshPress)
{
    struct Case {
        int32_t length, scrollTop, cursorRow, move;
        uint8_t heldUp, heldDown;
        int32_t wantScroll, wantRow;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0, 0, 0},
        {5, 0, 0, -1, 0, 0, 0, 4},    // up on the first row: the fifth
        {5, 0, 4, 1, 0, 1, 0, 0},     // down on the fifth: the first, held or not
        {5, 0, 2, 12, 0, 1, 0, 0},    // right from any row: the first
        {5, 0, 2, -12, 1, 0, 0, 4},   // left: the last
        {13, 0, 0, -1, 0, 0, 0, 12},  // a fresh up on the first row wraps
        {13, 0, 0, -1, 1, 0, 0, 0},   // a held one stops
        {40, 0, 5, 12, 0, 0, 5, 12},  // right from row 5: row 17 highlighted
        {40, 27, 12, 1, 0, 0, 0, 0},  // a fresh down at the end wraps
        {40, 27, 12, 1, 0, 1, 27, 12},
        {40, 10, 3, -1, 0, 0, 10, 2},
        {40, 10, 0, -12, 0, 0, 0, 0},  // scrolls up as far as it goes
    };
    for (const Case& c : cases) {
        FillCount(c.length);
        page.scrollTop = c.scrollTop;
        page.cursorRow = c.cursorRow + c.move;
        CCustomizeMenuPartShop::HeldKeysOf(PlayerBoardLayer::Chara) = {c.heldUp, c.heldDown};
        page.ClampCursor();
        EXPECT_EQ(page.scrollTop, c.wantScroll) << c.length << " " << c.scrollTop << " " << c.cursorRow << " " << c.move;
        EXPECT_EQ(page.cursorRow, c.wantRow) << c.length << " " << c.scrollTop << " " << c.cursorRow << " " << c.move;
    }
}

TEST_F(PartShop, ListFiltersByKindAndOwnershipAndSkipsIdsWithoutAnOwnedFlag)
{
    Fill({{0, 0, 0}, {5, 1, 10}, {6, -1, 10}, {70000, 0, 10}, {7, 2, 10}});
    EXPECT_EQ(page.rows.size(), 4u);  // id 70,000 is not listed
    EXPECT_EQ(page.CategoryCount(), 4);
    EXPECT_EQ(page.SetCategory(2), 1);  // kind 1: id 5
    EXPECT_EQ(page.rows[0]->id, 5);
    EXPECT_EQ(page.SetCategory(0), 4);  // the unknown kind shows in "all" only
    EXPECT_EQ(page.RebuildList(1), 1);  // owned only: id 0
    page.scrollTop = 0;
    EXPECT_EQ(page.SetCategory(3), 0);
    EXPECT_EQ(page.Highlighted(), nullptr);
}

TEST_F(PartShop, BuyingAPartAtTheWholeWalletOwnsAndSetsIt)
{
    Fill({{0, 0, 0}, {9, 0, 300}});
    SetPointWallet(300);
    page.pendingItem = page.rows[1];
    page.BuyPending();
    EXPECT_EQ(GetWalletPoints(), 0u);
    EXPECT_EQ(GetSystemSaveData().GetPointsSpentTotal(), 300u);
    EXPECT_EQ(GetLocalPlayerResult().GetProfileSlot(2), 9);
    EXPECT_EQ(RecordChangedFlag(), 1);
    EXPECT_EQ(page.pendingItem, nullptr);
    EXPECT_FALSE(page.IsOwned(9));  // the flags catch up after the frame's input
    page.CatchUpOwned();
    EXPECT_TRUE(page.IsOwned(9));
}

TEST_F(PartShop, BuyAllPaysEachUnownedIdOnceWhateverTheFilter)
{
    Fill({{0, 0, 0}, {4, 0, 100}, {5, 2, 50}, {4, 1, 100}, {6, 2, 25}});
    page.SetCategory(3);
    page.scrollTop = 0;
    SetPointWallet(1000);
    page.buyAllTotal = 175;
    page.BuyAll();
    EXPECT_EQ(GetWalletPoints(), 825u);
    const CSystemSaveData& save = GetSystemSaveData();
    ASSERT_EQ(save.GetListCount(int(PlayerBoardLayer::Chara)), 4u);  // 0, then 4, 5, 6 once each
    EXPECT_EQ(save.GetListEntry(int(PlayerBoardLayer::Chara), 1), 4u);
    EXPECT_EQ(save.GetListEntry(int(PlayerBoardLayer::Chara), 3), 6u);
    EXPECT_EQ(page.rows.size(), 2u);  // the category 2 list again
    EXPECT_EQ(RecordChangedFlag(), 1);
}

TEST_F(PartShop, PurchasesThatWouldOverfillTheOwnedListAreRefusedBeforePaying)
{
    for (uint32_t id = 1; id < kOwnedPartCapacity; ++id) GetSystemSaveData().AppendListEntry(int(PlayerBoardLayer::Chara), 1000 + id);
    Fill({{0, 0, 0}, {7, 0, 10}, {8, 0, 10}});
    SetPointWallet(100);
    page.pendingItem = page.rows[1];
    page.BuyPending();
    page.buyAllTotal = 20;
    page.BuyAll();
    EXPECT_EQ(GetWalletPoints(), 100u);
    EXPECT_EQ(GetSystemSaveData().GetListCount(int(PlayerBoardLayer::Chara)), kOwnedPartCapacity);
    EXPECT_EQ(GetLocalPlayerResult().GetProfileSlot(2), 0);
}

}  // namespace
