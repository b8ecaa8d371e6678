/*
 * Drives the slot lists from file to finished list, using real files in a temporary data folder.
 * It checks the path rules first, then the sequence of making a record, setting the parameters,
 * applying and reading the result word. Pending records and lists are global, so the fixture
 * clears both before and after each test.
 */
#include "code/btlfunc/objects/battleplayerse.h"

#include <gtest/gtest.h>

#include <array>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

class PlayerSoundLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerSE_ClearListTmp();
        CSoundEffect_Manager::RemoveAllLists();
    }
    void TearDown() override
    {
        PlayerSE_ClearListTmp();
        CSoundEffect_Manager::RemoveAllLists();
    }
    TempDataFolder folder;
};

TEST_F(PlayerSoundLists, ListFilesAreFoundInTheCharacterFolderOrBesideIt)
{
    // The contents do not matter; writing the file makes the character's folder exist, which is
    // what the path lookup tests.
    folder.Write("data/kai/kai.txt", "");
    folder.Write("data/_talk/npc007/npc007.txt", "");
    struct Case { const char* name; const char* path; } cases[] = {
        {"kai", "./data/kai/kai_se_list.txt"},
        {"zed", "./data/zed_se_list.txt"},
        {"npc007", "./data/_talk/npc007/npc007_se_list.txt"},
        {"npc008", "./data/_talk/npc008_se_list.txt"},
        {"xnpc", "./data/xnpc_se_list.txt"},
        {"NPC007", "./data/NPC007_se_list.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerSE_GetListPath(c.name), c.path) << c.name;
    EXPECT_EQ(PlayerSE_ListName(7), "7");
}

TEST_F(PlayerSoundLists, ApplyBuildsTheSlotListOnceAndHandsBackTheResultWord)
{
    // Writes word 0 plus word 30 into word 31, so 40 and 2 give 42.
    folder.Write("data/kai/kai_se_list.txt",
                 "SeFunc.SetParam(31, SeFunc.GetParam(0) + SeFunc.GetParam(30));\n"
                 "SeList_Table <- { Status = [ { file = \"se/kai_hit\" } ] };\n");
    folder.Write("data/zed_se_list.txt", "SeList_Table <- { Status = [ { file = \"se/zed\" } ] };\n");
    // A bystander list, there to show that applying slot 7 removes no other slot's list.
    CSoundEffect_Manager::AddList("3");

    std::array<int32_t, 32> words{};
    words[0] = 40;
    words[30] = 2;
    // A start value that the sum cannot produce, so an untouched result word can be told from a
    // written one.
    words[31] = -1;
    EXPECT_EQ(PlayerSE_MakeListTmp("kai", 7), 1);
    EXPECT_EQ(PlayerSE_MakeListTmp("kai", 7), 1);  // the second record replaces the first
    PlayerSE_SetParams(words);
    EXPECT_EQ(PlayerSE_ApplyListTmp(7), 1);
    EXPECT_EQ(PlayerSE_GetParamResult(), 42);
    EXPECT_FALSE(PlayerSE_HasListTmp(7));
    ASSERT_NE(CSoundEffect_Manager::GetList("7"), nullptr);
    EXPECT_NE(CSoundEffect_Manager::GetList("3"), nullptr);  // only lists named "7" go
    EXPECT_EQ(PlayerSE_ReloadList(7), 1);

    // A second apply without a new record removes the list and builds none.
    EXPECT_EQ(PlayerSE_ApplyListTmp(7), 0);
    EXPECT_EQ(CSoundEffect_Manager::GetList("7"), nullptr);
    EXPECT_EQ(PlayerSE_ReloadList(7), 0);

    // A script that leaves word 31 alone keeps the caller's -1; a missing file builds no list.
    PlayerSE_SetParams(words);
    EXPECT_EQ(PlayerSE_MakeListTmp("zed", 2), 1);
    EXPECT_EQ(PlayerSE_ApplyListTmp(2), 1);
    EXPECT_EQ(PlayerSE_GetParamResult(), -1);
    // Making a record succeeds without a file; the apply is what reports the failure.
    EXPECT_EQ(PlayerSE_MakeListTmp("nobody", 4), 1);
    EXPECT_EQ(PlayerSE_ApplyListTmp(4), 0);
    // Valid slots end at 11, so 12 and -1 are the nearest numbers outside.
    EXPECT_EQ(PlayerSE_MakeListTmp("kai", 12), 0);
    EXPECT_EQ(PlayerSE_MakeListTmp("kai", -1), 0);

    EXPECT_EQ(PlayerSE_MakeListTmp("kai", 0), 1);
    PlayerSE_ClearListTmp();
    EXPECT_FALSE(PlayerSE_HasListTmp(0));
}

} // namespace
