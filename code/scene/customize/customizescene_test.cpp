// The customise scene's shared helpers: the page factory's range and the wallet setter that counts
// the points spent.
#include "code/scene/customize/customizescene.h"

#include <gtest/gtest.h>

#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"

namespace {

TEST(CustomizeScene, PagesExistForKindsZeroToTwelveOnly)
{
    for (int32_t kind : {-1, 13, 14}) EXPECT_EQ(CreateCustomizePage(kind), nullptr) << kind;
    for (int32_t kind : {0, 12}) {
        const auto page = CreateCustomizePage(kind);
        ASSERT_NE(page, nullptr) << kind;
        EXPECT_EQ(page->ready.load(), 0);
        EXPECT_EQ(page->leaving.load(), 0);
    }
}

TEST(CustomizeScene, SpendingCountsTheDifferenceUpToTheCap)
{
    CSystemSaveData& save = GetSystemSaveData();
    struct Case {
        uint32_t spentBefore, wallet, value, spentAfter;
    };
    const Case cases[] = {
        {0, 500, 500 - 120, 120},
        {10, 500, 0, 510},                  // a price equal to the wallet leaves 0
        {99999990, 1000, 0, 99999999},      // capped
        {50, 100, 300, 50},                 // a higher value adds nothing
    };
    for (const Case& c : cases) {
        save.SetPointsSpentTotal(c.spentBefore);
        SetPointWallet(c.wallet);
        SetWalletPoints(c.value);
        EXPECT_EQ(GetWalletPoints(), c.value);
        EXPECT_EQ(save.GetPointsSpentTotal(), c.spentAfter) << c.spentBefore << " " << c.value;
    }
    save.SetPointsSpentTotal(0);
    SetPointWallet(0);
}

}  // namespace
