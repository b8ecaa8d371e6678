// The players' avatars in the replay information dialog opened from the player's own profile, the
// way a player gets there: boot, the main menu's "Online", the sign-in, the profile (button 0 at
// the top menu), its registered replay asked for and downloaded. The replay is of a room match
// without an uploader, a kind whose players the dialog shows as avatars: it loads each side's own
// avatar from the record's player in its look and draws only avatars its owner lends, and the
// board lends none; back and cancel close the board.
#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/main/drawntexts_fixture.h"
#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/replay/replaycontrol.h"
#include "code/replay/replayfile.h"
#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "network/profile/networkprofile.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_stage.h"

namespace {

// The kind of a room match's replay that records no uploader: its players show as avatars.
constexpr uint8_t kRoomMatchWithoutUploader = 102;

class ProfileReplayAvatarScenario : public OnlineMenuScenarioFixture {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        OnlineMenuScenarioFixture::AddScenarioSampleData(data);
        AddStageSampleData(data);
        AddReplayViewerSampleData(data);
    }
    void TearDown() override
    {
        BattleReplayControl().Init();
        OnlineMenuScenarioFixture::TearDown();
    }

    // The player's registered replay in cloud data slot 2: the sample character on both sides,
    // the second in the look of stock colour 1.
    void RegisterOwnReplay()
    {
        CReplayFile replay;
        for (int i = 0; i < 30; ++i) replay.RecordInput(0, uint8_t(i % 3));
        const std::vector<uint8_t> input = replay.SerializeToBytes();
        CReplayMatchInfo info;
        info.kind = kRoomMatchWithoutUploader;
        info.players[0].accountId = user_.Id();
        info.players[1].avatarKind = 1;
        std::vector<uint8_t> blob(input.size() + replaymatch::kBlobOverhead);
        blob.resize(EncodeReplayBlob(info, input, ReplayRecordTime{}, blob));
        ASSERT_GT(blob.size(), replaymatch::kBlobOverhead);
        ASSERT_NO_FATAL_FAILURE(UploadOwnReplayBlob(blob));
    }
};

TEST_F(ProfileReplayAvatarScenario, TheOwnProfilesReplayLoadsBothPlayersAvatarsAndDrawsOnlyLentOnes)
{
    ASSERT_NO_FATAL_FAILURE(RegisterOwnReplay());
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    GetLocalProfile().stored.matchFlag = 1;  // the profile knows of its registered replay

    CReplayBoard& board = Menu().topMenu.mode.replayBoard;
    Press(host::kPadX);
    ASSERT_TRUE(RunUntil([&] { return board.panel.state == PlayerInfoPanelState::kShowingPages; }, 120))
        << "panel " << int(board.panel.state);
    Press(host::kPadY);
    ASSERT_EQ(board.state, CReplayBoard::kQuestion);
    ASSERT_TRUE(RunUntil([] { return IsNetworkDialogFullyOpen(); }, 120));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([&] { return board.state == CReplayBoard::kInfoDialog; })) << board.state;
    const CReplayInfoDialog& info = board.infoDialog;
    ASSERT_TRUE(RunUntil([&] { return info.state == CReplayInfoDialog::kShown; }, 60));
    ASSERT_TRUE(info.DrawsAvatars());
    {
        // The dialog loads each side's avatar in the player's look; the board lends none, and the
        // players' part draws only lent avatars, so none is drawn here.
        CDrawnTextRecorder texts;
        for (int f = 0; f < 2; ++f) Step();
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(info.extraAvatars[size_t(side)], nullptr) << "the board lends none";
            const CNetworkAvatar& avatar = info.OwnAvatar(side);
            EXPECT_TRUE(avatar.setUp) << "side " << side << " loads its avatar";
            EXPECT_EQ(avatar.character, 0) << side;
            EXPECT_TRUE(avatar.figure.set) << "side " << side << ": the avatar graphics";
            EXPECT_EQ(info.ShownAvatar(side), nullptr) << side;
        }
        EXPECT_EQ(info.OwnAvatar(1).look.colourSlot, 1) << "in the player's look";
        // Each avatar owns the palette of its look: one character, two colourings.
        const CSpriteSurface* looks[2] = {info.OwnAvatar(0).figure.palette.Image(), info.OwnAvatar(1).figure.palette.Image()};
        ASSERT_NE(looks[0], nullptr);
        ASSERT_NE(looks[1], nullptr);
        EXPECT_NE(looks[0]->ArgbAt(1, 0), looks[1]->ArgbAt(1, 0)) << "stock colours 0 and 1";
        const char* name = GetCharaDisplayName(0);
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(texts.Saw(name)) << "no avatar, so no character name beside one";
    }

    // Back: the profile again; cancel closes the board.
    for (int i = 0; i < 3 && info.row != CReplayInfoDialog::kRowBack; ++i) Press(host::kPadDown);
    ASSERT_EQ(info.row, CReplayInfoDialog::kRowBack);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(CloseReplayBoardAndLeave(board));
}

}  // namespace
