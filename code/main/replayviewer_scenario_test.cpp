// The replay viewer reached the way a player reaches it: boot, title, main menu, "Replays", with
// scripted pads through the real scene switch. Two saved versus replays are listed; one is
// protected and its delete refused, the other deleted (the list compacts); the rest is played
// through the versus screen, and the return through the title finds the same filter and place.
#include <gtest/gtest.h>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/main/bootscenario_fixture.h"
#include "code/main/drawntexts_fixture.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"
#include "code/scene/replayviewer/replayrecord_fixture.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/scene_sub/savemessagedlg.h"
#include "network/match/onlineflags.h"
#include "platform/cloud/saveio.h"
#include "tools/sample_netdialog.h"
#include "tools/sample_netmenu.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_stage.h"

namespace {

namespace rr = replayrecord;

class ReplayViewerScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        AddStageSampleData(data);
        AddReplayViewerSampleData(data);
        AddNetworkMenuSampleData(data);
        AddMatchOverlaySampleData(data);
    }
    void SetUp() override
    {
        BootScenarioTest::SetUp();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        BattleReplayControl().Init();
    }
    void TearDown() override
    {
        ReleaseReplayViewerList();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        BattleReplayControl().Init();
        GetOnlineReturnFlags().pendingView = -1;
        BootScenarioTest::TearDown();
    }

    // What the end menu's replay saving keeps: a versus replay of character 0 against itself.
    static std::vector<uint8_t> SavedVersusReplay(uint16_t day)
    {
        CReplayFile replay;
        replay.header.sides[0].chara = 0;
        replay.header.sides[1].chara = 0;  // the sample table's playable character, mirrored
        replay.header.stage = 0;
        replay.header.music = 1;
        for (int i = 0; i < 30; ++i) replay.RecordInput(0, uint8_t(i % 3));
        return HandReplayRecord{.day = day, .chara1 = 0, .chara2 = 0, .data = replay.SerializeToBytes()}.Bytes();
    }
    static CReplayViewerList& List() { return *GetReplayViewerGlobals().list; }
    bool Browsing() const
    {
        return GetSceneState().sceneId == kSceneReplayViewerId && GetReplayViewerGlobals().list != nullptr &&
               List().state == 3;
    }
    // The replay collection in the save folder, as the end menu's replay saving leaves it.
    static void WriteCollection(const std::vector<std::vector<uint8_t>>& records)
    {
        std::vector<uint8_t> image(kReplayCollectionSize, 0);
        for (size_t n = 0; n < records.size(); ++n) std::copy(records[n].begin(), records[n].end(), image.begin() + long(n * rr::kSize));
        WriteSaveFile(image.size(), GetSaveDataReplay().FilePath().c_str(), image.data());
    }
    static std::vector<uint8_t> ReadCollection()
    {
        std::vector<uint8_t> image;
        ReadSaveFile(GetSaveDataReplay().FilePath().c_str(), image, kReplayCollectionSize);
        return image;
    }
    // The collection's flow shows its message; its OK window is answered.
    void AnswerCollectionFlow()
    {
        CSaveDataReplay& collection = GetSaveDataReplay();
        ASSERT_TRUE(RunUntil([&] { return collection.State() != 1 || SceneDialogOf(collection.Window()).state == 2; }, 200));
        if (collection.State() == 1) Press(host::kPadA);
        ASSERT_TRUE(RunUntil([&] { return collection.State() != 1; }, 200));
    }
    // Waits until the viewer's question or notice takes input.
    void WaitForDialog(const CSceneMessageDlg& dialog)
    {
        ASSERT_TRUE(RunUntil([&] { return dialog.state == 2; }, 60));
    }
};

TEST_F(ReplayViewerScenario, SavedReplaysAreProtectedDeletedAndPlayedAndTheReturnFindsTheSamePlace)
{
    WriteCollection({SavedVersusReplay(1), SavedVersusReplay(2)});

    EnterMainMenuFromBoot();
    ASSERT_TRUE(StageListEntryExists(0));
    ASSERT_NO_FATAL_FAILURE(EnterReplayViewerFromMainMenu());
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    EXPECT_EQ(GetCurrentBgmNumber(), 41);
    ASSERT_EQ(g.filtered.size(), 2u) << "both saved replays are listed";
    // Each listed row shows both players as their avatars.
    for (int f = 0; f < 2; ++f) Step();
    for (size_t row = 0; row < 2; ++row) {
        for (size_t side = 0; side < 2; ++side) {
            const CNetworkAvatar& avatar = List().rowAvatars[row][side];
            EXPECT_EQ(avatar.character, 0) << "row " << row << ", side " << side;
            EXPECT_TRUE(avatar.figure.set) << "row " << row << ", side " << side << ": the avatar graphics";
        }
    }
    EXPECT_EQ(List().rowAvatars[2][0].character, -1) << "a row the list does not fill shows none";
    // The game data read the chat messages; the viewer's loader loaded its online menu groups
    // (the scenario runs without a graphics device, so the textures stay null).
    EXPECT_EQ(GetNetworkMessageTable().categoryCount, 2);
    EXPECT_EQ(GetNetworkMessageTable().categories[0].messages[1].sound, 3);
    CNetworkMenuResourceData& resources = GetNetworkMenuResourceData();
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(resources.animations[size_t(slot)].loaded, 1) << slot;
    EXPECT_STREQ(resources.Table(NetworkTextTableId::Key).Cell(89), "Hold %START% to leave the series");
    EXPECT_EQ(resources.labelTexts[0], "MATCHES");
    EXPECT_EQ(resources.labelTexts[5], "MATCHES PLAYED");
    EXPECT_EQ(resources.textGap, 8);
    EXPECT_EQ(resources.dotFaces[0].face1P.Width(), 16);
    EXPECT_EQ(resources.dotFaces[0].face2P.Width(), 16);
    EXPECT_EQ(resources.dotFaces[5].loaded, 1) << "a record whose pictures are missing is still loaded";
    EXPECT_EQ(resources.dotFaces[5].face1P.Width(), 0);
    EXPECT_NE(GetNetworkAvatarResource().FindSlot(1, 0), nullptr) << "the sample character has its avatar slots";
    EXPECT_EQ(GetOnlineMenuTexts().quitPrompt, "Hold %START% to leave the series");
    // The widget kit took its part: the header's sets from the animation file, the unit words.
    EXPECT_TRUE(CNetworkMenuHeader::Get().IsBuilt());
    EXPECT_STREQ(GetNetworkMenuUnitWord(0), "MATCHES");
    // The viewer set up the card cache and its loader loaded every listed card.
    EXPECT_FALSE(IsNetworkPlayerBoardCacheReleased());
    EXPECT_TRUE(IsNetworkPlayerBoardLoaded(4));
    EXPECT_TRUE(IsNetworkPlayerBoardLoaded(287));
    EXPECT_FALSE(IsNetworkPlayerBoardLoaded(10));
    EXPECT_EQ(g.filter, 0);
    // Behind the list the viewer runs its own copy of the online slide show over a random
    // main-menu picture; each picture stays 240 frames.
    {
        const int32_t first = CReplayViewerBackground::Get().SlideShowPicture();
        ASSERT_GE(first, 0);
        const int32_t picture = GetRandomMenuBackgroundNumber();
        EXPECT_TRUE(picture >= 1 && picture <= 9) << picture;
        for (int f = 0; f < 240; ++f) Step();
        EXPECT_EQ(CReplayViewerBackground::Get().SlideShowPicture(), (first + 1) % 12);
    }

    // Y protects the first; its delete (Back) is refused with a notice.
    Press(host::kPadY);
    EXPECT_TRUE(rr::IsProtected(g.filtered[0]));
    Press(host::kPadBack);
    EXPECT_EQ(List().state, 8);
    WaitForDialog(List().dialog);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return Browsing(); }, 60));
    EXPECT_EQ(g.filtered.size(), 2u);

    // The second is deleted after the question; the list compacts.
    Press(host::kPadDown);
    EXPECT_EQ(g.selection, 1);
    Press(host::kPadBack);
    EXPECT_EQ(List().state, 9);
    WaitForDialog(List().dialog);
    Press(host::kPadUp);  // from "no" to "yes"
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return Browsing(); }, 60));
    ASSERT_EQ(g.filtered.size(), 1u);
    EXPECT_EQ(g.selection, 0);
    EXPECT_EQ(rr::DateField(ReplayRecordAt(0), 3), 1);
    EXPECT_TRUE(rr::IsEmpty(ReplayRecordAt(1)));

    // RB: the protected filter; confirm opens the information: a versus replay in mode 3 with the
    // viewer's own line and the rows watch and back. Down lands on back (the save row is skipped);
    // confirm there browses again. Confirm twice plays.
    Press(host::kPadRightShoulder);
    EXPECT_EQ(g.filter, 1);
    Press(host::kPadA);
    EXPECT_EQ(List().state, 4);
    const CReplayInfoDialog& info = List().infoDialog;
    ASSERT_TRUE(RunUntil([&] { return info.state == CReplayInfoDialog::kShown; }, 60));
    EXPECT_EQ(info.mode, 3);
    EXPECT_EQ(info.extraText, List().Text(19) != nullptr ? List().Text(19) : "");
    EXPECT_EQ(List().infoRecord.date[3], 1) << "the record read out of the selected replay: its day";
    // Both players stand in the window as the selected row's avatars, each with its character's
    // name.
    {
        CDrawnTextRecorder texts;
        for (int f = 0; f < 2; ++f) Step();
        for (size_t side = 0; side < 2; ++side) {
            const CNetworkAvatar& row = List().rowAvatars[0][side];
            EXPECT_EQ(info.ShownAvatar(int32_t(side)), &row) << side;
            EXPECT_EQ(row.character, 0) << side;
            EXPECT_TRUE(row.figure.set) << "side " << side << ": the avatar graphics";
        }
        const char* name = GetCharaDisplayName(0);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(texts.Saw(name)) << "the character's name beside its avatar";
    }
    Press(host::kPadDown);
    EXPECT_EQ(info.row, CReplayInfoDialog::kRowBack);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return Browsing(); }, 60));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return info.state == CReplayInfoDialog::kShown; }, 60));
    EXPECT_EQ(info.row, CReplayInfoDialog::kRowFirst);
    Press(host::kPadA);
    // Leaving writes the changed collection back.
    ASSERT_TRUE(RunUntil([] { return GetSaveDataReplay().State() == 1; }, 200));
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusLoad; }, 200));
    EXPECT_TRUE(IsNetworkPlayerBoardCacheReleased()) << "the viewer waited for the card cache to let go";
    EXPECT_TRUE(BattleReplayControl().IsPlaying());
    EXPECT_TRUE(IsViewerReplayPlaying());
    ASSERT_NE(GetPlayingReplayHeader(), nullptr);
    EXPECT_EQ(rr::DateField(GetPlayingReplayHeader(), 3), 1);
    EXPECT_EQ(GetReplayViewerGlobals().list, nullptr);
    // The changes were written back on leaving.
    const std::vector<uint8_t> kept = ReadCollection();
    ASSERT_EQ(kept.size(), rr::kSize * rr::kCount);
    EXPECT_TRUE(rr::IsProtected(kept.data()));
    EXPECT_TRUE(rr::IsEmpty(kept.data() + rr::kSize));

    // The battle's end returns through the title (entry 100) to the viewer as it was left.
    GetOnlineReturnFlags().pendingView = 0;
    ChangeScene(kSceneTitle);
    GetSceneState().entryParameter = 100;
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneReplayViewerId; }, 200));
    ASSERT_TRUE(RunUntilLoaded([] { return GetSaveDataReplay().State() == 1; }));
    AnswerCollectionFlow();
    ASSERT_TRUE(RunUntilLoaded([&] { return Browsing(); }));
    EXPECT_EQ(g.filter, 1);
    EXPECT_EQ(g.selection, 0);
    EXPECT_EQ(g.topRow, 0);
    EXPECT_EQ(g.filtered.size(), 1u);

    // Cancel asks; yes leaves to the title and frees the buffer.
    Press(host::kPadB);
    EXPECT_EQ(List().state, 5);
    WaitForDialog(List().dialog);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 200));
    EXPECT_TRUE(g.buffer.empty());
    // Leaving released the viewer's groups: tables empty, slots and records free.
    EXPECT_EQ(resources.Table(NetworkTextTableId::Key).Cell(89), nullptr);
    EXPECT_EQ(resources.animations[1].loaded, 0);
    EXPECT_EQ(resources.dotFaces[0].loaded, 0);
    EXPECT_EQ(GetNetworkAvatarResource().FindSlot(0, 0), nullptr);
    EXPECT_FALSE(CNetworkMenuHeader::Get().IsBuilt());
    EXPECT_TRUE(IsNetworkPlayerBoardCacheReleased());
    EXPECT_FALSE(IsNetworkPlayerBoardLoaded(4));
}

}  // namespace
