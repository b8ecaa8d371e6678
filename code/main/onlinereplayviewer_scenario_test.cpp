// The online top menu's replay viewer reached the way a player reaches it: boot, the main menu's
// "Online", the sign-in, the top menu's replay viewer entry. The replay viewer's list runs on the
// online menu's transition scene with the menu's own resources (the first visit creates the replay
// collection and confirms its notice); a cancel closes it, the top menu takes input again and
// leaves as before.
#include <gtest/gtest.h>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/networkmenucs/networkmenuloadingscene.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene_sub/savemessagedlg.h"
#include "tools/sample_replayviewer.h"

namespace {

class OnlineReplayViewerScenario : public OnlineMenuScenarioFixture {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        OnlineMenuScenarioFixture::AddScenarioSampleData(data);
        AddReplayViewerSampleData(data);
    }
    void TearDown() override
    {
        ReleaseReplayViewerList();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        OnlineMenuScenarioFixture::TearDown();
    }
};

}  // namespace

TEST_F(OnlineReplayViewerScenario, TheTopMenuOpensTheReplayListOnTheTransitionSceneAndCancelComesBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    CLobbyMatchProcess& process = Menu().topMenu.mode.process;
    for (int i = 0; i < 12 && process.RootEntry() != 5; ++i) {
        Press(host::kPadDown);
        for (int f = 0; f < 8; ++f) Step();
    }
    ASSERT_EQ(process.RootEntry(), 5) << "the replay viewer entry";
    Press(host::kPadA);
    CNetworkMenuLoadingScene& scene = GetNetworkMenuLoadingScene();
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kReplayViewer && scene.state == CNetworkMenuLoadingScene::kReplayViewer; }, 600))
        << "menu " << Menu().state << ", transition scene " << scene.state;
    const auto browsing = [] {
        const CReplayViewerList* list = GetReplayViewerGlobals().list;
        return list != nullptr && list->embedded && list->state == 3;
    };
    CSaveDataReplay& collection = GetSaveDataReplay();
    const auto asking = [&] {
        const CSceneMessageDlg& w = SceneDialogOf(collection.Window());
        return collection.State() == 1 && w.state == 2 && w.choices.Count() > 0;
    };
    for (int answers = 0; answers < 4 && !browsing(); ++answers) {
        ASSERT_TRUE(RunUntil([&] { return browsing() || asking(); }, 600))
            << "list " << (GetReplayViewerGlobals().list != nullptr ? GetReplayViewerGlobals().list->state : -1);
        if (asking()) Press(host::kPadA);
    }
    ASSERT_TRUE(browsing()) << "the embedded list reads the replays and takes input";
    // Cancel leaves the list at once (no question while embedded): back to the top menu.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return Menu().state == OnlineMenuState::kTopMenu && process.state == LobbyMenuState::kRootMenu; }, 600))
        << "menu " << Menu().state << ", transition scene " << scene.state;
    EXPECT_EQ(scene.state, CNetworkMenuLoadingScene::kIdle);
    EXPECT_EQ(scene.replayViewerLeft, 1);
    EXPECT_EQ(GetReplayViewerGlobals().list, nullptr) << "the list object is gone";
    EXPECT_TRUE(IsNetworkMyCharacterPanelAnimeLoaded()) << "the menu's own resources stay";
    ASSERT_NO_FATAL_FAILURE(LeaveFromTheTopMenu());
    ASSERT_NO_FATAL_FAILURE(ClosesToTheTitle());
}
