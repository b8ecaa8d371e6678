// The customise scene's shared helpers: the page factory's range and the wallet setter that counts
// the points spent.
#include "code/scene/customize/customizescene.h"

#include <gtest/gtest.h>

#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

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

// The cards' point line and result marks take their words from the online menus' player list:
// its point label, and its first, second and third mark for the result codes 1, 2 and 3.
TEST(CustomizeScene, CardLinesTakeTheOnlineMenusPointLabelAndResultMarks)
{
    TempDataFolder folder;
    folder.Write("System/str_jp/CustomizePlayerInfoItemText.csv",
                 "list,note,label,format\r\nNone,,,\r\nPoints,,Points,\r\nRate,,Rate,%d %d %.1f\r\n"
                 "Matches,,Matches,%d\r\nStreak,,Streak,%d\r\nRatio,,Ratio,%.1f\r\nLast,,Last,Last [%s]\r\n");
    std::string playerList;
    for (int row = 0; row < 15; ++row) {
        const char* text = row == 3 ? "POINTS" : row == 12 ? "W" : row == 13 ? "L" : row == 14 ? "D" : "-";
        playerList += std::string(text) + "\r\n";
    }
    folder.Write("grpdat/Network/csv/player_list.csv", playerList);
    ASSERT_EQ(LoadPlayerInfoItemTable(), 7u);
    CNetworkTextTable& table = GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::PlayerList);
    table.Load();
    RegisterCustomizeScene();

    char line[kCardLineTextSize] = {};
    FormatCardLineText(true, 1, 1234567, 0, "", line);
    EXPECT_STREQ(line, "POINTS 1,234,567");
    // 27: the pairs 11, 10 and 01 from the lowest bits, then nothing.
    FormatCardLineText(true, 6, 27, 0, "", line);
    EXPECT_STREQ(line, "Last [DLW]");
    FormatCardLineText(true, 6, 0, 0, "", line);
    EXPECT_STREQ(line, "Last []");

    // Without the player list the point line keeps its value and the marks are left out.
    table.Release();
    FormatCardLineText(true, 1, 50, 0, "", line);
    EXPECT_STREQ(line, " 50");
    FormatCardLineText(true, 6, 27, 0, "", line);
    EXPECT_STREQ(line, "Last []");
    folder.Write("System/str_jp/CustomizePlayerInfoItemText.csv", "");
    LoadPlayerInfoItemTable();
}

}  // namespace
