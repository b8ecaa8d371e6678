// The ending scene from its own entry, over a hand-written character table in which entry 7 is
// hidden (hide id 0) and released by character 3: an arcade clear books the run and releases the
// hidden character, the placeholder runs 181 frames, then the game over screen follows; other
// play types book nothing and leave for the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/playerresult/playerunlocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/ending/endingbook.h"
#include "code/scene/ending/endingscene.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class EndingScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        using V = CTableValue;
        const auto chara = [](const std::string& name, int hide, int r1) {
            return V::Table({{"name_short", V::Str(name.c_str())}, {"name_long", V::Str(name.c_str())},
                             {"name_str", V::Str(name.c_str())}, {"hide", V::Int(hide)}, {"release", V::Int(r1)},
                             {"release2", V::Int(-1)}, {"release3", V::Int(-1)}});
        };
        std::vector<V> entries;
        for (int i = 0; i < 7; ++i) entries.push_back(chara("c" + std::to_string(i), -1, -1));
        entries.push_back(chara("secret", 0, 3));
        source_.AddFile("./System/BtlCharaTbl.txt", {{"Chara_Table", V::Table({{"Status", V::Array(entries)}})}});
        ASSERT_TRUE(LoadBtlCharaTable(source_));
        ResetSystemSaveData();
        ResetCharaClearCounts();
        ResetAchievementTable();
        GetSceneState() = SceneState{};
        GetSceneRequestWords() = SceneRequestWords{};
    }
    void TearDown() override
    {
        GetBtlCharaTable().Release();
        ResetCharaClearCounts();
        ResetAchievementTable();
        GetSceneState() = SceneState{};
        GetSceneRequestWords() = SceneRequestWords{};
        GetBtlStatus().Reset();
    }
    // Frames of scene 11 until it changes the scene; the number of frames run.
    static int RunEnding()
    {
        int frames = 0;
        while (GetSceneState().sceneId == kSceneEndingId && frames < 1000) {
            EndingSceneProc();
            ++frames;
        }
        return frames;
    }
    CFakeTableSource source_;
};

TEST_F(EndingScene, AnArcadeClearIsBookedReleasesTheHiddenCharacterAndGoesToTheGameOver)
{
    StartGameMode(0, 0, -1, 0, false, -1);
    GetBtlStatus().playKind = 0;  // the arcade run the character select started
    GetPcInfo(0).chara = 3;
    CSceneControl::RequestEnding(1);
    ASSERT_EQ(GetSceneState().sceneId, kSceneEndingId);
    EXPECT_EQ(RunEnding(), kEndingPlaceholderFrames + 2) << "the placeholder runs 181 frames";
    EXPECT_EQ(GetSceneState().sceneId, 18);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    EXPECT_EQ(GetCharaClearCount(3), 1u);
    EXPECT_TRUE(GetSystemSaveData().IsHiddenNew(0)) << "the hidden character's announcement is pending";
    EXPECT_TRUE(IsAchievementDone(1));

    // A second entry books a second clear; the release is not pending twice.
    GetSystemSaveData().SetHiddenNew(0, 0);  // announced
    CSceneControl::RequestEnding(1);
    RunEnding();
    EXPECT_EQ(GetCharaClearCount(3), 2u);
    EXPECT_FALSE(GetSystemSaveData().IsHiddenNew(0));
}

TEST_F(EndingScene, OtherPlayTypesBookNothingAndLeaveForTheTitle)
{
    StartGameMode(0, 1, -1, -1, false, -1);  // versus
    GetPcInfo(0).chara = 3;
    CSceneControl::RequestEnding(0);
    RunEnding();
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    EXPECT_EQ(GetCharaClearCount(3), 0u);
    EXPECT_FALSE(GetSystemSaveData().IsHiddenNew(0));
}

TEST_F(EndingScene, TheReleasedCharacterIsAnnouncedWithItsUnlockMessage)
{
    TempDataFolder folder;
    folder.Write("BattleRes/win_mes/script/chr007/winmes.txt",
                 "WinMesScript\r\nUnlockMes00:\r\nThe secret fighter\r\njoins the roster.\r\n\\e\r\n");
    CScene_OpenSecChar& record = GetOpenSecCharRecord();
    std::fill(std::begin(record.pending), std::end(record.pending), 0);
    record.pending[0] = 1;
    // The game clear screen hands the released characters over and clears the use-cached flag.
    record.nonePending = 0;
    OpenSecCharBegin();
    EXPECT_EQ(record.showing, 0);
    EXPECT_EQ(record.character, 7) << "the entry hiding behind id 0";
    ASSERT_EQ(record.text.lines.size(), 2u);
    EXPECT_EQ(record.text.lines[0], "The secret fighter");
    EXPECT_EQ(record.text.lines[1], "joins the roster.");
    EXPECT_EQ(GetSceneOpenSecCharStatus().OpenChar, 7) << "the scripts read the character shown";
    // Entered again with the use-cached flag set, the screen shows the same character.
    record.pending[0] = 0;
    record.nonePending = 1;
    OpenSecCharBegin();
    EXPECT_EQ(record.character, 7);
    ASSERT_EQ(record.text.lines.size(), 2u);
    record.message.Reset();
}

}  // namespace
