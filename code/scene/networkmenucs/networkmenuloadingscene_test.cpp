// The online menu's transition scene: one layer at a time, chosen by request kind; the layers that
// end fall back to the idle layer; the searching notice's two ways out; the replay viewer's list
// leaving or handing over a replay.
#include "code/scene/networkmenucs/networkmenuloadingscene.h"

#include <gtest/gtest.h>

#include "code/scene/replayviewer/replayviewer.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"

namespace {

class LoadingSceneTest : public PadLayerTest {
protected:
    void SetUp() override
    {
        PadLayerTest::SetUp();
        ResetNetworkMenuLoadingScene();
        Scene().state = CNetworkMenuLoadingScene::kEntered;
    }
    void TearDown() override
    {
        ReleaseNetworkMenuLoadingScene();
        ResetNetworkMenuLoadingScene();
        PadLayerTest::TearDown();
    }
    static CNetworkMenuLoadingScene& Scene() { return GetNetworkMenuLoadingScene(); }
    static CNetworkRankMatchNotice& Notice() { return Scene().rankMatch.notice; }
    // Runs the scene until the notice reaches `state` (at most 60 frames).
    static void RunNoticeTo(int32_t state)
    {
        for (int i = 0; i < 60 && Notice().state != state; ++i) Scene().Update();
        ASSERT_EQ(Notice().state, state);
    }
};

}  // namespace

TEST_F(LoadingSceneTest, RequestsStartTheirLayerAndUnknownKindsLeaveTheSceneIdle)
{
    const struct {
        int32_t kind;
        int32_t state;
    } cases[] = {{0, 2}, {1, 3}, {2, 7}, {9, 2}, {-1, 2}, {6, 9}, {8, 9}};
    for (const auto& c : cases) {
        Scene().Request(c.kind);
        EXPECT_EQ(Scene().state, c.state) << "request " << c.kind;
        EXPECT_FALSE(Scene().IsInLayer(1)) << "query 1 is never true";
        EXPECT_EQ(Scene().IsInLayer(0), c.state == 2) << "request " << c.kind;
        EXPECT_EQ(Scene().IsInLayer(2), c.state == 7) << "request " << c.kind;
        EXPECT_EQ(Scene().IsInLayer(4), Scene().IsInLayer(5));
    }
    // The list layers are run by the ranking mode: they end at once and the scene goes idle.
    Scene().Update();
    EXPECT_EQ(Scene().state, 2);
}

TEST_F(LoadingSceneTest, TheSearchingNoticeClosesOnItsReturnAndFadesOutOnItsProceed)
{
    // The searching notice on the scene's own help bar and panel.
    Scene().Request(CNetworkMenuLoadingScene::kRequestSearchingNotice);
    EXPECT_EQ(Scene().rankMatch.helpBar, &Scene().helpBar);
    EXPECT_EQ(Scene().rankMatch.searchFlag, 1);
    // A return asked while it opens is taken once it is shown.
    Notice().closeFlag = 1;
    ASSERT_NO_FATAL_FAILURE(RunNoticeTo(CNetworkRankMatchNotice::kClosing));
    ASSERT_NO_FATAL_FAILURE(RunNoticeTo(CNetworkRankMatchNotice::kClosed));
    EXPECT_TRUE(Scene().IsInLayer(2)) << "the layer stays until the next request";

    // A proceed fades the screen to black through the notice picture.
    Scene().Request(CNetworkMenuLoadingScene::kRequestSearchingNotice);
    EXPECT_EQ(Notice().state, CNetworkRankMatchNotice::kOpening) << "a new request opens a new notice";
    ASSERT_NO_FATAL_FAILURE(RunNoticeTo(CNetworkRankMatchNotice::kShown));
    Notice().secondCloseFlag = 1;
    Scene().Update();
    EXPECT_EQ(Notice().state, CNetworkRankMatchNotice::kFadingOut);
    Scene().Update();
    EXPECT_GT(Notice().window.PictureAlpha(), 0);
    EXPECT_LT(Notice().window.PictureAlpha(), 255);
    ASSERT_NO_FATAL_FAILURE(RunNoticeTo(CNetworkRankMatchNotice::kFadedOut));
    EXPECT_EQ(Notice().window.PictureAlpha(), 255);
    EXPECT_TRUE(Notice().HasEnded());
}

TEST_F(LoadingSceneTest, TheReplayViewerListLeavesToIdleButAHandedOverReplayKeepsTheLayer)
{
    // The list leaves (-1; a list that is gone answers so too): the layer falls back to idle.
    Scene().Request(CNetworkMenuLoadingScene::kRequestReplayViewer);
    ASSERT_EQ(Scene().state, CNetworkMenuLoadingScene::kReplayViewer);
    ReleaseReplayViewer();
    Scene().Update();
    EXPECT_EQ(Scene().state, CNetworkMenuLoadingScene::kIdle);
    EXPECT_EQ(Scene().replayViewerLeft, 1);
    EXPECT_EQ(Scene().dialogWord, 0);

    // A replay handed over (-2) has released the list: further updates leave the layer and its
    // dialog word as they are until the online menu takes the replay.
    Scene().Request(CNetworkMenuLoadingScene::kRequestReplayViewer);
    ReleaseReplayViewer();
    Scene().dialogWord = CNetworkMenuLoadingScene::kReplayChosen;
    for (int i = 0; i < 3; ++i) Scene().Update();
    EXPECT_EQ(Scene().state, CNetworkMenuLoadingScene::kReplayViewer);
    EXPECT_EQ(Scene().dialogWord, CNetworkMenuLoadingScene::kReplayChosen);
    EXPECT_EQ(Scene().replayViewerLeft, 0);
}
