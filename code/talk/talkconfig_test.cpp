/*
 * Drives the talk tables with small ini and CSV files written to a temporary data folder, checking
 * slot bookkeeping, derived layout numbers, font metrics and the character name table. The
 * configuration slots and the font metrics are process-wide, so the fixture empties the slots
 * around each test and reads the font table again afterwards. Within a test the order of steps
 * matters, because later expectations build on the slots filled and the files written before them.
 */
#include "code/talk/talkconfig.h"

#include <gtest/gtest.h>

#include <string>

#include "code/talk/talkcharaname.h"
#include "code/talk/talkscriptfile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

constexpr const char* kStory = "BattleRes/talk/script/TalkMessageConfig.ini";
constexpr const char* kArcade = "BattleRes/talk/script/ArcadeTalkMessageConfig.ini";

class TalkTables : public ::testing::Test {
protected:
    // Slots left loaded by an earlier test would shift the slot numbers expected below.
    void SetUp() override { UnloadTalkMessageConfigs(); }
    void TearDown() override
    {
        UnloadTalkMessageConfigs();
        LoadTalkFontDrawInfoForLanguage(0);
    }
    // As a member, the folder exists before SetUp runs and is destroyed only after TearDown.
    TempDataFolder folder;
};

TEST_F(TalkTables, ConfigurationSlotsAndKeys)
{
    folder.Write(kStory,
                 "[CHARACTER]\r\nTALK_CHARA_IN_DEF_OFFSET_POS_X = 300\r\nTALK_CHARA_OUT_DEF_OFFSET_POS_X = 200\r\n"
                 "TALK_CHARA_BACK_OFFSET_POS_X = 50\r\nTALK_CHARA_FRONT_OFFSET_POS_X = 30\r\nDEF_YURE_SIZE_H = 16\r\n"
                 "[NAME]\r\nNORMAL_FONT_H = 5\r\nTALK_CHARA_NAME_LR_SPACE_W = 40\r\n"
                 "[MESSAGE]\r\nNORMAL_FONT_H = 24\r\nRUBY_FONT_H = 10\r\nCORRECT_ADD_LINE_H = 4\r\n"
                 "[WINDEMO]\r\nDEF_WINDEMO_NORMAL_FONT_H = 18\r\n");
    folder.Write(kArcade, "[CHARACTER]\r\nTALK_CHARA_IN_DEF_OFFSET_POS_X = 111\r\n");

    // Without a current configuration every key reads 0.
    EXPECT_EQ(GetTalkPosBaseY(), 720);
    EXPECT_EQ(GetTalkMessageLineHeight(), 0);
    // With no IN offset to subtract, the right position is the bare screen width.
    EXPECT_EQ(GetTalkPosX_RightStanding(), 1280);
    std::string name;
    EXPECT_FALSE(GetTalkMessageConfigName(name));

    ASSERT_TRUE(LoadTalkMessageConfig(kStory));
    ASSERT_TRUE(LoadTalkMessageConfig(kArcade));
    // The arcade file was loaded last and is therefore current, so IN comes from slot 1 and not
    // from the 300 in slot 0.
    EXPECT_EQ(GetTalkPosX_LeftStanding(), 111);
    // Loading the same file again keeps its one slot and makes it current again.
    ASSERT_TRUE(LoadTalkMessageConfig(kStory));
    EXPECT_EQ(FindTalkMessageConfig(kStory), 0);
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 0);
    EXPECT_EQ(FindTalkMessageConfig(kArcade), 1);
    ASSERT_TRUE(GetTalkMessageConfigName(name));
    EXPECT_EQ(name, kStory);

    EXPECT_EQ(GetTalkConfigInt(3, 18), 18);
    EXPECT_EQ(GetTalkConfigInt(1, 5), 5);
    EXPECT_EQ(GetTalkConfigInt(2, 10), 24) << "the same key name in another section";
    EXPECT_EQ(GetTalkConfigInt(4, 25), 0) << "missing key";
    // Section 5 and key 33 lie just past the last valid indices, 4 and 32, and read 0 like a
    // missing key.
    EXPECT_EQ(GetTalkConfigInt(5, 0), 0);
    EXPECT_EQ(GetTalkConfigInt(0, 33), 0);

    // Worked from IN 300, OUT 200, BACK 50 and FRONT 30 on a 1280 wide screen: left front is 300 +
    // 30, right front 1280 - 330, centre left 640 - 50, left outside 0 - 200. The outside back
    // positions subtract BACK on both sides, -200 - 50 and 1480 - 50. Base y is 720 plus the shake
    // size 16, and the line height is 24 + 10 + 4.
    const std::pair<int32_t, int32_t> positions[] = {
        {GetTalkPosX_LeftStanding(), 300},      {GetTalkPosX_RightStanding(), 980},
        {GetTalkPosX_LeftFront(), 330},         {GetTalkPosX_RightFront(), 950},
        {GetTalkPosX_LeftBack(), 250},          {GetTalkPosX_RightBack(), 1030},
        {GetTalkPosX_Centre(), 640},            {GetTalkPosX_CentreLeft(), 590},
        {GetTalkPosX_CentreRight(), 690},       {GetTalkPosX_LeftOutside(), -200},
        {GetTalkPosX_RightOutside(), 1480},     {GetTalkPosX_LeftOutsideBack(), -250},
        {GetTalkPosX_RightOutsideBack(), 1430}, {GetTalkPosBaseY(), 736},
        {GetTalkNamePlateSpace(), 40},          {GetTalkNamePlateRightX(), 1240},
        {GetTalkMessageLineHeight(), 38},
    };
    for (size_t i = 0; i < std::size(positions); ++i) EXPECT_EQ(positions[i].first, positions[i].second) << i;

    EXPECT_EQ(SelectTalkMessageConfig(kArcade), 1);
    // An unknown name gives -1 and leaves the arcade slot current.
    EXPECT_EQ(SelectTalkMessageConfig("BattleRes/talk/script/none.ini"), -1);
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 1);
    EXPECT_FALSE(LoadTalkMessageConfig("BattleRes/talk/script/none.ini"));
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 1) << "a failed load keeps the current slot";
}

TEST_F(TalkTables, ANinthConfigurationFails)
{
    for (int32_t i = 0; i < 9; ++i) {
        const std::string path = "BattleRes/talk/script/c" + std::to_string(i) + ".ini";
        folder.Write(path, "[CHARACTER]\r\n");
        // Loads 0 to 7 fill the eight slots; the ninth finds none free, so slot 7 stays current.
        EXPECT_EQ(LoadTalkMessageConfig(path.c_str()), i < 8) << i;
    }
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 7);
    TalkMessageConfig().Unload("BattleRes/talk/script/c3.ini");
    EXPECT_FALSE(IsTalkMessageConfigLoaded("BattleRes/talk/script/c3.ini"));
    // The loop already wrote c8.ini, so its earlier load failed only for want of a slot.
    EXPECT_TRUE(LoadTalkMessageConfig("BattleRes/talk/script/c8.ini"));
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 3) << "the freed slot is taken";
    TalkMessageConfig().UnloadAll();
    EXPECT_EQ(GetCurrentTalkMessageConfig(), 3) << "unloading keeps the current index";
    // Slot 3 is still current but holds no file, so the shake size reads 0 and the bare 720
    // remains.
    EXPECT_EQ(GetTalkPosBaseY(), 720);
}

TEST_F(TalkTables, FontMetricsByLanguageSection)
{
    EXPECT_FALSE(LoadTalkFontDrawInfoForLanguage(0)) << "no file";
    EXPECT_EQ(GetTalkFontDrawInfo().values[0], 24);
    EXPECT_EQ(GetTalkFontDrawInfo().values[3], -4);

    // The section name stands only in the first cell of its first row; the following rows leave
    // that cell empty. The "us" section closes with -1 after three values, which makes it the
    // short one.
    std::string csv = "jp,1\r\n";
    for (int32_t i = 2; i <= 16; ++i) csv += "," + std::to_string(i) + "\r\n";
    csv += "us,101\r\n,102\r\n,103\r\n-1\r\n";
    folder.Write("BattleRes/talk/script/talk_font_draw_info.csv", csv);

    ASSERT_TRUE(LoadTalkFontDrawInfoForLanguage(12)) << "an unknown language reads the Japanese section";
    EXPECT_EQ(GetTalkFontDrawInfo().values[0], 1);
    EXPECT_EQ(GetTalkFontDrawInfo().values[15], 16);
    ASSERT_TRUE(LoadTalkFontDrawInfoForLanguage(1)) << "English reads \"us\"";
    EXPECT_EQ(GetTalkFontDrawInfo().values[0], 101);
    EXPECT_EQ(GetTalkFontDrawInfo().values[2], 103);
    EXPECT_EQ(GetTalkFontDrawInfo().values[3], 0) << "a short section gives 0";
    EXPECT_EQ(GetTalkFontDrawInfo().values[15], 0);
    EXPECT_FALSE(LoadTalkFontDrawInfoForLanguage(2)) << "no Chinese section";
    EXPECT_EQ(GetTalkFontDrawInfo().values[0], 24) << "a failed read leaves the defaults";
}

TEST_F(TalkTables, NameTableRows)
{
    CTalkCharaNameTable table;
    EXPECT_FALSE(table.Load(1)) << "no file";

    const std::string longKey(200, 'k');
    // Quotes keep the comma inside "A, B", and empty number cells read 0. The row "ef" follows the
    // empty key and must therefore not be found.
    folder.Write(CTalkCharaNameTable::kPath, "key,name,a,b\r\nab,\"A, B\",3,\r\n" + longKey + ",long,,7\r\n"
                                             "cd,Cd,1,2\r\n,empty,0,0\r\nef,Ef,0,0\r\n");
    ASSERT_TRUE(table.Load(1));
    ASSERT_EQ(table.GetCount(), 3) << "an empty key ends the table";
    EXPECT_EQ(table.Find("ab"), 0);
    EXPECT_STREQ(table.GetRow(0).name, "A, B");
    EXPECT_EQ(table.GetRow(0).value1, 3);
    EXPECT_EQ(table.GetRow(0).value2, 0);
    EXPECT_EQ(std::string(table.GetRow(1).key), longKey.substr(0, 127)) << "keys are cut at 127 bytes";
    EXPECT_EQ(table.GetRow(1).value2, 7);
    EXPECT_EQ(table.Find("ef"), -1);
    // A key matches as a whole, so a prefix of "cd" finds nothing.
    EXPECT_EQ(table.Find("c"), -1);

    folder.Write(CTalkCharaNameTable::kPath, "key,name\r\nab,Ab\r\ncd,Cd");
    ASSERT_TRUE(table.Load(1));
    EXPECT_EQ(table.GetCount(), 1) << "a last row without a line break is not stored";

    std::string many = "key,name\r\n";
    for (int32_t i = 0; i < 200; ++i) many += "k" + std::to_string(i) + ",n\r\n";
    folder.Write(CTalkCharaNameTable::kPath, many);
    ASSERT_TRUE(table.Load(1));
    // The table holds 128 rows, k0 to k127; further rows are dropped and the load still succeeds.
    EXPECT_EQ(table.GetCount(), 128);
    EXPECT_EQ(table.Find("k127"), 127);
    EXPECT_EQ(table.Find("k128"), -1);

    folder.Write(CTalkCharaNameTable::kPath, "");
    EXPECT_FALSE(table.Load(1)) << "no header";
    // The 128 rows of the previous load are gone although this one failed.
    EXPECT_EQ(table.GetCount(), 0);
}

}  // namespace
