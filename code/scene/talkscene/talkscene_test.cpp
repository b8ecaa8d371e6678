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
#include "code/btlfunc/info/btlstatus.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "code/scene/story/storyprogress.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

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

// Follow-up kind 257 in the story's repeat state plays the after-battle talk again over a quick
// versus load: the talk is marked done with follow-up 256, the versus load is the next scene and
// stays it, and leaving the scene with the battle released ends the talk.
TEST_F(TalkScenes, TheRepeatStatePlaysTheAfterBattleTalkAgainOverAQuickVersusLoad)
{
    TempDataFolder folder;
    CFakeTableSource source;
    ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab", "cd"}));
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "x");
    TalkHostHooks hooks;
    hooks.route = [] { return TalkRouteContext{0, 0, 0, 1, -1}; };
    hooks.toVersus = [](int32_t quick, int32_t keep) { CSceneControl::RequestVersusLoad(quick, keep); };
    SetTalkHostHooks(hooks);
    StoryProgress& story = GetStoryProgress();
    const StoryProgress saved = story;
    story.storyState = StoryProgress::kStateRepeatAfterBattleTalk;
    story.continueWord = 1;
    story.specialStage = 0;
    const int32_t battleMode = GetBtlStatus().battleMode;
    TalkPending() = 0;
    TalkFollowUpCode() = kTalkFollowVersusOrEnding;
    GetVsScreenEntryWords() = VsScreenEntryWords{};
    ChangeScene(kSceneTalkPlain);
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(TalkPending(), 1) << "the talk is done";
    EXPECT_EQ(TalkFollowUpCode(), kTalkFollowVersusQuick);
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetVsScreenEntryWords().quickLoad, 1);
    EXPECT_EQ(GetBtlStatus().battleMode, battleMode) << "the story stays a story";
    EXPECT_EQ(GetTalkManager(), nullptr) << "the scene's talk ended with it";

    story = saved;
    TalkPending() = 0;
    SetTalkHostHooks({});
    EndTalk();
    GetBtlCharaTable().Release();
}

}  // namespace
