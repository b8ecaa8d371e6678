/*
 * Runs the stage list against scripts and name files written to a temporary folder. The tests
 * cover the built-in entries around a minimal list, the values, branches and explicit order of a
 * fuller one, the current stage and loaded folder, and the limits on long texts, broken scripts
 * and long orders. The list lives in static storage, so the fixture clears it after each test.
 */
#include "code/btlbg/stagelist.h"

#include <gtest/gtest.h>

#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

struct StageListFixture : ::testing::Test {
    TempDataFolder data;
    // Resets the list, the current stage and the name source, which would otherwise carry over
    // into the next test. The recorded stage folder is not reset here.
    void TearDown() override
    {
        FreeStageList();
        SetCurrentStageIndex(-1);
        SetStageRandomSelectNameSource(nullptr);
    }
    // Writing a file creates the folder along with it. An entry that names a missing folder is
    // dropped while the list is read.
    void Folder(const char* name) const { data.Write(std::string("bg/") + name + "/keep", ""); }
};

TEST_F(StageListFixture, OnlyTheFirstEntryGivesTheMenuEntriesAroundIt)
{
    Folder("S1");
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\" } };\n");
    EXPECT_EQ(LoadStageList(), 0);  // no display names file
    // Entry 99 exists although no BG99 folder was made, since the built-in entry is not tested for
    // one.
    for (int i = 0; i < kStageListSize; ++i) EXPECT_EQ(StageListEntryExists(i), i == 0 || i == 1 || i == 99) << i;
    ASSERT_EQ(GetStageSelectOrderCount(), 3);
    EXPECT_EQ(GetStageSelectOrderAt(0), 0);
    EXPECT_EQ(GetStageSelectOrderAt(1), 1);
    EXPECT_EQ(GetStageSelectOrderAt(2), 99);
    const STAGE_LIST_ENTRY* last = GetStageListEntry(99);
    EXPECT_STREQ(last->dataFile, "BG99");
    EXPECT_TRUE(IsStageSelectable(99));
    EXPECT_FALSE(IsStageRandomSelectable(99));
    EXPECT_FALSE(IsStageVsSelectable(99));
    EXPECT_STREQ(GetStageListEntry(1)->name, "01");
    EXPECT_EQ(GetStageListEntry(100), nullptr);
    EXPECT_EQ(GetStageListEntry(-1), nullptr);
    EXPECT_EQ(GetStageSelectTexture(0), -1);
    EXPECT_EQ(GetStageSelectTexture(5), 0);
    // Read without branch keys: stage 0 and character -1 match a side with character -1.
    EXPECT_EQ(GetStageBranch(1, -1, 3), 0);
    EXPECT_EQ(GetStageBranch(1, 2, 3), -1);
    EXPECT_EQ(FindStageIndexByNo(0), 0);
    char path[64];
    FormatStageFolderPath(1, path, sizeof(path));
    EXPECT_STREQ(path, "bg\\S1\\");
    FormatStageFolderPath(kCommonStageNo, path, sizeof(path));
    EXPECT_STREQ(path, "bg\\bg65535\\");
}

TEST_F(StageListFixture, EntryValuesBranchesAndNames)
{
    Folder("S1");
    Folder("S2");
    std::string lights;
    // Ten lights exceed the eight an entry can hold, and each gives one colour component, so both
    // the cut and the partial array are covered.
    for (int i = 0; i < 10; ++i) lights += "{ Type = " + std::to_string(i) + ", PowerValue = 2, Color = [0.25] },";
    data.Write("bg/BgList.txt",
               "BgList <- {\n"
               " Bg_001 = { DataFile = \"S1\", Name = \"one\", CharaColor = [0.5], BGTinyFXAAT0reshold = 0.75,\n"
               "   BGTinyFXAAThreshold = 0.9, MSAA = 4, FogColor = [1, 0.5], ShadowLightStatus = [" + lights + "],\n"
               "   BlanchStage = 2, BlanchChara = 7, StageSelTex = 3 },\n"
               " Bg_002 = { DataFile = \"S2\", SelectDisable = 1, BlanchStage = 5, BlanchChara = 1 },\n"
               " Bg_003 = { DataFile = \"Missing\" },\n"
               " Bg_004 = { DataFile = \"S2\", BlanchStage = -1 },\n"
               " BgSelectList = [4, null, 1, 55],\n"
               "};\n");
    // Stage 2 has a key with empty text, which must give "02" instead of keeping a name.
    data.Write("bg/BgList_str.txt", "[data]\r\n001=First\r\n002=\r\n");
    EXPECT_EQ(LoadStageList(), 1);
    const STAGE_LIST_ENTRY* e = GetStageListEntry(1);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "First");
    EXPECT_STREQ(GetStageListEntry(2)->name, "02");
    EXPECT_EQ(GetStageListEntry(3), nullptr);  // its folder does not exist
    EXPECT_FLOAT_EQ(e->charaColor[0], 0.5f);
    EXPECT_FLOAT_EQ(e->charaColor[1], 1.0f);
    EXPECT_FLOAT_EQ(e->charaColor[3], 1.0f);
    EXPECT_FLOAT_EQ(GetStageListEntry(2)->charaColor[0], 1.0f);
    // The script sets two similar keys, 0.75 and 0.9; the one spelled with a digit 0 is the one
    // read.
    EXPECT_FLOAT_EQ(e->fxaaThreshold, 0.75f);
    EXPECT_EQ(e->msaa, 4);
    EXPECT_FLOAT_EQ(e->fogColor[1], 0.5f);
    ASSERT_EQ(e->shadowLightCount, 8);
    // Type repeats the element's position, so 7 in the last place shows that the first eight
    // lights were kept in order.
    EXPECT_EQ(e->shadowLights[7].type, 7);
    EXPECT_FLOAT_EQ(e->shadowLights[7].power, 2.0f);
    EXPECT_FLOAT_EQ(e->shadowLights[7].color[0], 0.25f);
    EXPECT_EQ(GetStageSelectTexture(1), 3);

    struct Case {
        int32_t index, a, b, result;
    };
    const Case branches[] = {
        {1, 7, 0, 2},   {1, 0, 7, 2}, {1, 0, 1, -1},  // character 7 on either side
        {2, 3, 4, 5},                                 // not selectable: always its branch
        {4, 1, 2, -1},  {99, 0, 0, -1}, {50, 0, 0, -1},
    };
    for (const Case& c : branches) EXPECT_EQ(GetStageBranch(c.index, c.a, c.b), c.result) << c.index;
    // The search runs the branch backward: entry 2 branches to 5 and entry 1 to 2, while no entry
    // branches to 9, which comes back itself.
    EXPECT_EQ(FindStageIndexByNo(5), 2);
    EXPECT_EQ(FindStageIndexByNo(2), 1);
    EXPECT_EQ(FindStageIndexByNo(9), 9);

    // The explicit order is taken as written, after entry 0.
    const int32_t order[] = {0, 4, 0, 1, 55};
    // Four elements plus the leading entry 0. The null became 0, and 55 stays although it has no
    // entry.
    ASSERT_EQ(GetStageSelectOrderCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetStageSelectOrderAt(i), order[i]);
}

TEST_F(StageListFixture, CurrentStageAndNames)
{
    Folder("S1");
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"S1\", ShadowLightType = -1 } };\n");
    LoadStageList();
    SetStageRandomSelectNameSource([] { return "Random"; });
    char name[64] = "x";
    GetStageDisplayName(name, 0);
    EXPECT_STREQ(name, "Random");
    GetStageDisplayName(name, 1);
    EXPECT_STREQ(name, "01");

    EXPECT_FALSE(HasCurrentStage());
    EXPECT_TRUE(StageHasShadows());  // the default entry
    SetCurrentStageIndex(1);
    // The script sets ShadowLightType to -1, and negative values turn shadows off.
    EXPECT_FALSE(StageHasShadows());
    EXPECT_EQ(GetCurrentStageEntry(), GetStageListEntry(1));
    SetCurrentStageIndex(-1);

    EXPECT_FALSE(IsStageFolderLoaded(1));
    SetLoadedStageFolder("S1");
    EXPECT_TRUE(IsStageFolderLoaded(1));
    // Also puts the recorded folder back to empty for later tests.
    SetLoadedStageFolder("");
    EXPECT_TRUE(IsStageFolderLoaded(0));
}

TEST_F(StageListFixture, LongFieldsAreCutAndBrokenFilesGiveNoList)
{
    const std::string longName(40, 'D');
    // The folder carries the 31 bytes that fit the field, because the existence test uses the cut
    // name.
    Folder(longName.substr(0, 31).c_str());
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = { DataFile = \"" + longName + "\", Name = \"" + std::string(80, 'n') +
                                    "\" } };\n");
    LoadStageList();
    ASSERT_NE(GetStageListEntry(1), nullptr);
    EXPECT_EQ(std::string(GetStageListEntry(1)->dataFile), longName.substr(0, 31));
    EXPECT_EQ(std::string(GetStageListEntry(1)->name), std::string(63, 'n'));

    // Without this the entries of the first load would remain and hide that the broken script adds
    // nothing.
    FreeStageList();
    data.Write("bg/BgList.txt", "BgList <- { Bg_001 = ");
    LoadStageList();
    for (int i = 0; i < kStageListSize; ++i) EXPECT_FALSE(StageListEntryExists(i));
    EXPECT_EQ(GetStageSelectOrderCount(), 0);

    FreeStageList();
    std::string many = "BgList <- { BgSelectList = [";
    for (int i = 0; i < 150; ++i) many += "1,";
    data.Write("bg/BgList.txt", many + "] };\n");
    LoadStageList();
    // The first 100 of the 150 elements are read. Putting entry 0 in front then pushes one out, so
    // the count stays at 100.
    EXPECT_EQ(GetStageSelectOrderCount(), kStageListSize);
}

}  // namespace
