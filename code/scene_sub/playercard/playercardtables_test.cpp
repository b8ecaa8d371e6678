// The player card's data tables: the four part tables with their pictures, the title words and the
// info items, each read from a small CSV written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/customizeitems.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/playercard/titlewords.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/fntbuilder.h"

namespace {

// Each test writes its own CSV, then calls the matching loader, so a table's contents come from
// the last file written before the load.
class PlayerCardTablesTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the part tables give up their pictures
    // while the graphics object still exists.
    void TearDown() override
    {
        ReleasePlayerBoardResourceTables();
    }
    void WritePicture(const std::string& name)
    {
        // The picture is 8 by 8, hence 64 pixels, each with all bits set. The name is the layer's
        // prefix and a four-digit id, such as ba_0005.
        folder.WriteBytes("grpdat/Customize/plate/" + name + ".tga", WriteTga32(8, 8, std::vector<uint32_t>(64, ~0u)));
    }
    RecordingGraphics graphics;
    TempDataFolder folder;
};

TEST_F(PlayerCardTablesTest, PartTablesAreSortedAndSearchedAndOwnTheirPictures)
{
    // A heading alone lists nothing.
    folder.Write("System/str_jp/FrameData.csv", "id,name\r\n");
    EXPECT_EQ(LoadPlayerBoardFrameTable(), 0);
    // Id 0 gets no special treatment in a search: an empty table answers -1 for it too.
    EXPECT_EQ(FindPlayerBoardResourceIndex(PlayerBoardTableOf(PlayerBoardLayer::Frame), 0), -1);

    // Ids 5, 1, 3 are sorted; 2 is not listed; the missing picture of 3 still makes an entry.
    folder.Write("System/str_jp/BaseData.csv", "id,name\r\n5,a\r\n1,b\r\n3,c\r\n");
    // Id 3 gets no file although ba_0000 exists, so the null expected for it below also shows that
    // a table load does not fill the gap with id 0's picture.
    WritePicture("ba_0005");
    WritePicture("ba_0001");
    WritePicture("ba_0000");
    for (int pass = 0; pass < 2; ++pass) {  // loading again frees the first pictures and reads the same
        ASSERT_EQ(LoadPlayerBoardBaseTable(), 3) << pass;
        const PlayerBoardResourceTable& table = PlayerBoardTableOf(PlayerBoardLayer::Base);
        // Rows 5, 1, 3 come out in rising order, and the entry after the last one holds kEmptyId,
        // which is why entries[3] is read although the count is 3.
        EXPECT_EQ((std::vector{table.entries[0].id, table.entries[1].id, table.entries[2].id, table.entries[3].id}),
                  (std::vector{1, 3, 5, CPlayerBoardResourceDataBase::kEmptyId}));
        for (int id : {1, 3, 5}) EXPECT_GE(FindPlayerBoardResourceIndex(table, id), 0) << id;
        EXPECT_EQ(FindPlayerBoardResourceIndex(table, 2), -1);
        EXPECT_NE(FindPlayerBoardResourceTexture(table, 5), nullptr);
        EXPECT_EQ(FindPlayerBoardResourceTexture(table, 3), nullptr) << "listed without a picture";
    }

    // The loaders: a negative id loads nothing, not even with the fallback; 7 falls back to id 0.
    EXPECT_EQ(LoadPlateTextureBa(-1, true), nullptr);
    EXPECT_EQ(LoadPlateTextureBa(7, false), nullptr);
    // There is no ba_0007, so this reads ba_0000. The texture belongs to the caller rather than to
    // a table, so it is released by hand.
    D3DTEX_ST* fallback = LoadPlateTextureBa(7, true);
    EXPECT_NE(fallback, nullptr);
    ReleaseTexture(fallback);

    // TearDown releases once more after this, so the call has to accept tables that are already
    // empty.
    ReleasePlayerBoardResourceTables();
    EXPECT_EQ(PlayerBoardTableOf(PlayerBoardLayer::Base).count, 0u);
}

TEST_F(PlayerCardTablesTest, TitleWordsKeepSlotsForPlatesAndHiddenSpecialsAndStopAtTheFirstIncompleteRow)
{
    // The cells land in the columns the loader reads: id 0, word 1, kind 3, group 4 and plate 17.
    // A plate of "-1" marks an ordinary word.
    const auto row = [](const char* id, const char* word, const char* kind, const char* group, const char* plate) {
        return std::string(id) + "," + word + ",," + kind + "," + group + ",,,,,,,,,,,,," + plate + "\r\n";
    };
    folder.Write("System/str_jp/TitleList.csv",
                     "heading\r\n" + row("10", "Brave", "n", "ka", "-1") + row("11", "Plate", "n", "ka", "3") +
                         row("12", "Hidden", "special", "ka", "-1") + row("9000", "Far", "n", "ka", "-1") +
                         row("13", "Kept", "n", "", "-1") + row("14", "After", "n", "ka", "-1"));
    ASSERT_EQ(LoadTitleWordTable(), 4u) << "the row without a group keyword ends the list";
    // The table is one object that every load refills, so this reference stays valid across loads
    // while the slots behind it change.
    const TitleWordTableData& table = TitleWordTable();
    EXPECT_STREQ(table.slots[0].text, "Brave");
    EXPECT_EQ(table.slots[0].titleId, 10);
    EXPECT_EQ(table.slots[0].group, 1);
    EXPECT_EQ(table.slots[1].text, nullptr) << "a plate row holds no word";
    EXPECT_EQ(table.slots[2].text, nullptr) << "a special word not owned at its slot number";
    EXPECT_EQ(table.slots[3].text, nullptr) << "an id outside the owned flags holds no word";

    // Owned at its slot number (2), the special word is listed at the next load.
    GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, 2, 1);
    // The flag is looked up only while loading, so setting it has no effect on the table until
    // this call.
    LoadTitleWordTable();
    EXPECT_STREQ(TitleWordTable().slots[2].text, "Hidden");
    // TearDown does not touch the save data, so a flag left at 1 would still be set for later
    // tests in the same run.
    GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, 2, 0);

    struct Case {
        const char* keyword;
        int32_t group;
    };
    // "medal" matches as a whole word and gives 36, but "medals" differs at the sixth character
    // and falls to its initial: m is 12 letters after a, so 10 + 12 = 22.
    for (const Case& c : {Case{"ka", 1}, Case{"kanji", 1}, Case{"Kanji", 20}, Case{"wa", 9}, Case{"medal", 36},
                          Case{"medals", 22}, Case{"specials", 36}, Case{"other", 36}, Case{"zed", 35}, Case{"#1", 36}})
        EXPECT_EQ(TitleGroupFromKeyword(c.keyword), c.group) << c.keyword;

    folder.Write("System/str_jp/TitleList.csv", "");
    EXPECT_EQ(LoadTitleWordTable(), 0u);
}

TEST_F(PlayerCardTablesTest, InfoItemsEndAtTheFirstLineWithoutItsListText)
{
    // The third data line has an empty first cell and ends the list, so "Late" is not reached
    // although its own list text is present.
    folder.Write("System/str_jp/CustomizePlayerInfoItemText.csv", "h\r\nNone\r\nPoints,x,Label,%d\r\n,a,b,c\r\nLate,,,\r\n");
    ASSERT_EQ(LoadPlayerInfoItemTable(), 2u);
    const PlayerInfoItem* item = GetPlayerInfoItem(1);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->label, "Label");
    EXPECT_STREQ(item->format, "%d");
    // "None" has only its list text. That is enough for an entry, and its label stays null.
    EXPECT_EQ(GetPlayerInfoItem(0)->label, nullptr);
    EXPECT_EQ(GetPlayerInfoItem(2), nullptr);
    folder.Write("System/str_jp/CustomizePlayerInfoItemText.csv", "");
    EXPECT_EQ(LoadPlayerInfoItemTable(), 0u);
}

TEST_F(PlayerCardTablesTest, ItemListsEndAtTheFirstBrokenLineAndKnowTheirKindKeywords)
{
    folder.Write("System/str_jp/PanelData.csv",
                 "h\r\n3,Blue,pa_sp1,200,1\r\n4,Odd,unknown,50,0\r\n5,Short,pa_etc,10\r\n6,Late,pa_etc,10,0\r\n");
    ASSERT_EQ(LoadCustomizePanelList(), 2u) << "the line without its pack number ends the list";
    const CustomizeItemList& list = CustomizeItemListOf(PlayerBoardLayer::Panel);
    EXPECT_EQ(list.rows[0].kind, 1);
    EXPECT_EQ(list.rows[0].price, 200);
    // An unknown keyword does not end the list: the row is kept and can still be found by its id.
    EXPECT_EQ(list.rows[1].kind, -1) << "a keyword the layer does not know";
    EXPECT_EQ(list.rows[1].index, 1);
    EXPECT_STREQ(FindCustomizeItemName(PlayerBoardLayer::Panel, 4), "Odd");
    EXPECT_EQ(FindCustomizeItemName(PlayerBoardLayer::Panel, 6), nullptr);
    // An empty file must replace the two rows loaded before, not leave them in place.
    folder.Write("System/str_jp/PanelData.csv", "");
    EXPECT_EQ(LoadCustomizePanelList(), 0u);
}

}  // namespace
