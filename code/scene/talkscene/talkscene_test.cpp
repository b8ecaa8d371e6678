// The talk scenes through the real scene switch: a talk scene whose talk does not start goes on to
// the versus load (showing the credit overlay's status line), and the follow-up after a talk leads
// where its kind says.
#include "code/scene/talkscene/talkscene.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/talk/talkplayer.h"

namespace {

class TalkScenes : public PadLayerTest {
protected:
    void SetUp() override
    {
        PadLayerTest::Start();
        ClearSceneFrameFunctions();
        ResetSceneProcHooks();
        RegisterTalkScenes();
        ResetPreviousScene();
        GetSceneRequestWords() = SceneRequestWords{};
        GetSceneInterruptInputs() = SceneInterruptInputs{};
    }
    void TearDown() override
    {
        TalkFollowUpCode() = kTalkFollowNone;
        ClearSceneFrameFunctions();
        GetSceneInterruptInputs() = SceneInterruptInputs{};
        GetSceneState() = SceneState{};
        ResetPreviousScene();
    }

    // One frame of the game: pads, then the scene switch.
    int32_t RunFrame()
    {
        Frame();
        return SceneProc(1);
    }
};

TEST_F(TalkScenes, WithoutATalkGoStraightToTheVersusLoad)
{
    for (int32_t scene = kSceneTalkOpening; scene <= kSceneTalkPlain; ++scene) {
        GetVsScreenEntryWords() = VsScreenEntryWords{1, 1};
        GetAppCredit().SetCreditTextKind(kCreditLineReady);
        ChangeScene(scene);
        EXPECT_EQ(RunFrame(), 1) << scene;
        EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), kCreditLineStatus) << "a scene that ended: " << scene;
        EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad) << scene;
        EXPECT_EQ(GetSceneState().entryParameter, 1) << scene;
        EXPECT_EQ(GetVsScreenEntryWords().quickLoad, 0) << scene;
        EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, 0) << scene;
    }
    GetAppCredit().ResetSides();
    TalkFollowUpCode() = kTalkFollowEnding;
    EXPECT_EQ(GotoAfterTalk(), 0);
    EXPECT_EQ(GetSceneState().sceneId, 11);
    EXPECT_EQ(GetSceneRequestWords().endingNextScene, 19);
}

}  // namespace
