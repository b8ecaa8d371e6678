// The talk screen's objects during the arcade stage talk, reached from the first frame with
// scripted pads: the cover board over the battle stage, the key-wait mark at the end of the page,
// then the objects' own operations as the talk commands call them (a background, a character
// sliding in and hopping, a quake, the message window opening, changing its shape and closing),
// each found in the frame's draw list at its layer; and the back-log the player opens over the
// talk's key wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/ending/endingscene.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/main/drawnquads.h"
#include "code/main/match_scenario_fixture.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

namespace {

// The pictures need a graphics device to load: the scenario runs on a recording one.
class TalkObjectsScenario : public MatchScenario {
protected:

    // The talk's textures go back while the graphics they came from still stand.
    void TearDown() override
    {
        EndTalk();
        MatchScenario::TearDown();
    }

    void FrameDrawn() override { drawn_ = CollectDrawnQuads(); }
    // Whether a quad of that rectangle was drawn at that layer in the last frame.
    bool Drawn(int32_t layer, int32_t left, int32_t top, int32_t width, int32_t height) const
    {
        return drawn_.count({layer, left, top, width, height}) != 0;
    }
    int32_t QuadsAtLayer(int32_t layer) const
    {
        return int32_t(std::count_if(drawn_.begin(), drawn_.end(), [layer](const DrawnQuad& q) { return q.layer == layer; }));
    }
    bool DrawnAtLayer(int32_t layer) const { return QuadsAtLayer(layer) > 0; }

    std::set<DrawnQuad> drawn_;
};

TEST_F(TalkObjectsScenario, TheStageTalkDrivesItsPicturesCharactersShakeAndWindow)
{
    PlayArcadeToTheStageTalk();
    if (HasFatalFailure()) return;
    CTalkManager* talk = GetTalkManager();
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state == CTalkManager::KeyWait; }));
    // The first page's commands: the screen fades in from black on colour layer 0, the window
    // opens towards the left speaker, the background and the fighter come in.
    EXPECT_TRUE(talk->screen.colourLayers[0].active);
    EXPECT_EQ(talk->screen.window.GetType(), 0);
    EXPECT_EQ(talk->screen.window.GetSide(), 0);
    EXPECT_TRUE(talk->screen.background.HasTexture());
    EXPECT_TRUE(talk->screen.charas[0].HasTexture());
    EXPECT_EQ(talk->screen.charas[0].picture.priority, 550);
    EXPECT_EQ(talk->screen.charas[0].picture.position.endX, 320);
    Step();
    // Over the loaded battle stage the cover board shows at 255; the key-wait mark blinks after
    // the page's last character at 771.
    EXPECT_TRUE(Drawn(255, 0, 0, 1280, 720)) << "the stage cover board";
    EXPECT_TRUE(DrawnAtLayer(771)) << "the key-wait mark";
    ASSERT_NE(talk->screen.keyWaitMark.Anime(), nullptr);
    EXPECT_EQ(talk->screen.keyWaitMark.Anime()->GetView(), 1);

    // The background fades in over 120 frames at 256, centred.
    ASSERT_TRUE(talk->screen.background.Load("bg_sample00", {4, 0, 0}));
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_GT(talk->screen.background.picture.alpha.current, 0);
    EXPECT_LT(talk->screen.background.picture.alpha.current, 255);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(talk->screen.background.picture.alpha.current, 255);
    EXPECT_TRUE(Drawn(256, 480, 270, 320, 180)) << "the background";

    // Character 0 enters with code 1 from outside left to its standing place on the base line
    // (720 + the shake height), then hops.
    CTalkChara& chara = talk->screen.charas[0];
    ASSERT_TRUE(chara.ChangeFace(0, 0, -1, -1));
    ASSERT_TRUE(chara.MoveIn(1, CTalkCharaInParam{0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(chara.picture.position.x, -400);
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(chara.picture.position.x, 320);
    EXPECT_EQ(chara.picture.position.y, 736);
    EXPECT_TRUE(Drawn(550, 220, 336, 200, 400)) << "the character, feet on the base line";
    chara.StartEmotionMove(0, 1);
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_EQ(chara.emotion.offsetY, -40);
    EXPECT_TRUE(Drawn(550, 220, 296, 200, 400)) << "at the top of its hop";
    for (int i = 0; i < 12; ++i) Step();

    // A kind-2 quake shakes the talk screen and the battle stage behind it, and dies away.
    // (The program seeds the shared generator at start-up; the scenario seeds it here.)
    const CBtlCamera& camera = GetBattleCamera();
    EXPECT_EQ(camera.offset.x, 0);
    EXPECT_EQ(camera.offset.y, 0);
    const D3DXVECTOR3 eyeBefore = camera.eye;
    SeedMasterRandom(20240601);
    talk->screen.shake.RequestQuake(2, 20, 30);
    bool moved = false, stageMoved = false;
    for (int i = 0; i < 30; ++i) {
        Step();
        moved = moved || talk->screen.shakeX != 0 || talk->screen.shakeY != 0;
        stageMoved = stageMoved || camera.eye.x != eyeBefore.x || camera.eye.y != eyeBefore.y;
        EXPECT_EQ(camera.offset.x, talk->screen.shakeX * 128) << "frame " << i;
        EXPECT_EQ(camera.offset.y, talk->screen.shakeY * 128) << "frame " << i;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(stageMoved) << "the stage view follows the shake";
    Step();
    EXPECT_EQ(talk->screen.shake.type, CTalkShake::Type::Still) << "the quake has ended";
    EXPECT_EQ(camera.offset.x, 0) << "the stage is back in place";
    EXPECT_EQ(camera.offset.y, 0);
    Step();
    EXPECT_EQ(camera.eye.x, eyeBefore.x);
    EXPECT_EQ(camera.eye.y, eyeBefore.y);

    // The window opens, changes to type 1 with its tail towards the left, and closes.
    talk->screen.OpenMessageWindow(false);
    ASSERT_TRUE(RunUntil([talk] { return talk->screen.window.GetState() == CTalkMessageWindow::Settled; }, 120));
    talk->screen.SetMessageWindow(1, 0, false);
    ASSERT_TRUE(RunUntil([talk] { return talk->screen.window.GetState() == CTalkMessageWindow::Settled; }, 120));
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_TRUE(DrawnAtLayer(768)) << "the window's frame";
    EXPECT_FALSE(Drawn(768, 80, 500, 1120, 180)) << "no box of its own under the page";
    EXPECT_TRUE(DrawnAtLayer(769)) << "its tail";
    talk->screen.CloseMessageWindow();
    EXPECT_EQ(talk->screen.window.GetState(), CTalkMessageWindow::Closing);
    ASSERT_TRUE(RunUntil([talk] { return talk->screen.window.GetState() == CTalkMessageWindow::Settled; }, 120));
    Step();
    EXPECT_FALSE(Drawn(768, 80, 500, 1120, 180)) << "a closed window leaves no box under the page";
}

// Button 0 at the first page's key wait opens the back-log over the dimmed talk with the page
// read so far; cancel closes it and the talk goes on from its wait.
TEST_F(TalkObjectsScenario, TheBackLogKeyListsThePagesReadOverTheTalk)
{
    PlayArcadeToTheStageTalk();
    if (HasFatalFailure()) return;
    CTalkManager* talk = GetTalkManager();
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state == CTalkManager::KeyWait; }));
    Press(host::kPadX);
    ASSERT_EQ(talk->flow.state, CTalkManager::BackLogView);
    ASSERT_EQ(talk->backLog.Entries().size(), 1u);
    EXPECT_EQ(talk->backLog.Entries()[0].name, "Sample Fighter");
    EXPECT_EQ(talk->backLog.Entries()[0].lines, std::vector<std::string>{"The first stage. Ready?"});
    ASSERT_TRUE(RunUntil([talk] { return talk->backLog.GetState() == CTalkBackLog::Shown; }, 10));
    Step();
    EXPECT_TRUE(Drawn(796, 0, 0, 1280, 720)) << "the talk dimmed under the list";
    EXPECT_FALSE(DrawnAtLayer(771)) << "no key-wait mark under the list";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::KeyWait; }, 12));
    EXPECT_EQ(talk->backLog.GetState(), CTalkBackLog::Closed);
    Press(host::kPadA);
    EXPECT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::Choice; }, 10)) << "the talk goes on";
}

// Start at the first page's key wait opens the pause menu over the talk (eight items in arcade
// play, skip first). From it the back-log lists the page, "hide window" shows the pictures alone
// until a button, the sound page's music slider changes the playing talk music at once, and "skip"
// asks first and ends the talk.
TEST_F(TalkObjectsScenario, StartOpensThePauseMenuWithItsViewsPagesAndSkip)
{
    PlayArcadeToTheStageTalk();
    if (HasFatalFailure()) return;
    CTalkManager* talk = GetTalkManager();
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state == CTalkManager::KeyWait; }));
    Press(host::kPadStart);
    ASSERT_EQ(talk->flow.state, CTalkManager::PauseMenu) << "start no longer ends the talk";
    std::vector<int32_t> actions;
    for (const auto& item : talk->pause.menu.Items()) actions.push_back(item->action);
    EXPECT_EQ(actions, (std::vector<int32_t>{7, 2, 1, 8, 9, 5, 6, 0}));
    ASSERT_TRUE(RunUntil([talk] { return talk->pause.menu.GetState() == CTalkModePauseMenu::kOpen; }, 6));
    Step();
    EXPECT_TRUE(Drawn(785, 0, 0, 1280, 720)) << "the talk dimmed under the menu";
    const auto choose = [&](int32_t row) {
        while (talk->pause.menu.GetCursor() != row) Press(host::kPadDown);
        Press(host::kPadA);
    };

    choose(1);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::BackLogView; }, 8));
    EXPECT_EQ(talk->backLog.Entries().size(), 1u);
    ASSERT_TRUE(RunUntil([talk] { return talk->backLog.GetState() == CTalkBackLog::Shown; }, 12));
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::PauseMenu; }, 12)) << "back to the menu";
    ASSERT_TRUE(RunUntil([talk] { return talk->pause.menu.GetState() == CTalkModePauseMenu::kOpen; }, 6));

    choose(2);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::HiddenView; }, 8));
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(talk->flow.state, CTalkManager::HiddenView) << "until a button";
    Press(host::kPadA);
    EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu) << "the menu again, not the talk";
    ASSERT_TRUE(RunUntil([talk] { return talk->pause.menu.GetState() == CTalkModePauseMenu::kOpen; }, 6));

    // The sound page: the music row's left lowers the talk's playing music at once.
    ASSERT_TRUE(talk->sound.bgm[0].stream.IsOpen()) << "the stage talk plays its music";
    const uint8_t savedVolume = GetSystemSettingData().GetBgmVolume();
    const int32_t before = talk->sound.bgm[0].stream.categoryVolume;
    choose(3);
    ASSERT_EQ(talk->flow.state, CTalkManager::SoundOptions);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOpenOptionPage() != nullptr && !IsOptionCSLoading(); }));
    for (int i = 0; i < 10; ++i) Step();
    for (int i = 0; i < 10; ++i) Press(host::kPadLeft);
    EXPECT_LT(talk->sound.bgm[0].stream.categoryVolume, before);
    EXPECT_EQ(talk->sound.bgm[0].stream.categoryVolume, int32_t(GetSystemSettingData().GetBgmVolume()) * 100);
    GetSystemSettingData().MutableBytes()[14] = savedVolume;
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::PauseMenu; }, 60)) << "the page closed";
    EXPECT_EQ(talk->pause.menu.GetState(), CTalkModePauseMenu::kOpen) << "the menu open at once";

    // Skip asks first; "no" (where the question starts) keeps the menu, "yes" ends the talk.
    choose(0);
    ASSERT_TRUE(talk->pause.menu.IsDialogOpen());
    for (int i = 0; i < 20; ++i) Step();
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([talk] { return !talk->pause.menu.IsDialogOpen(); }, 30));
    EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu);
    Press(host::kPadA);
    ASSERT_TRUE(talk->pause.menu.IsDialogOpen());
    for (int i = 0; i < 20; ++i) Step();
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetTalkManager() == nullptr || GetTalkManager()->flow.state == CTalkManager::Ending; }, 60));
    if (GetTalkManager() != nullptr) EXPECT_EQ(GetTalkManager()->skippedByPlayer, 1);
    ASSERT_TRUE(RunUntil([] { return GetBattleIntro().state == 3; }, 200)) << "then the round call";
}

// The arcade run cleared, the battle-end flow asks for the ending scene: the sample fighter's
// ending talk (90) plays; after its page the staff roll scrolls its three credits with the ending
// music started from its beginning on music channel 2 once the event picture has turned; holding
// confirm runs it faster; then the music stops, the two last pictures cross-fade, and the game over
// screen follows.
TEST_F(TalkObjectsScenario, TheClearedRunsEndingTalkRollsTheCreditsAndShowsTheLastPictures)
{
    PlayArcadeToTheStageTalk();
    if (HasFatalFailure()) return;
    // The stage talk skipped from its pause menu (skip, then "yes"), the battle goes on to its
    // round call; later the run is cleared.
    ASSERT_TRUE(RunUntilLoaded([] { return GetTalkManager()->flow.state == CTalkManager::KeyWait; }));
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return GetTalkManager()->pause.menu.GetState() == CTalkModePauseMenu::kOpen; }, 6));
    Press(host::kPadA);
    for (int i = 0; i < 20; ++i) Step();
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetTalkManager() == nullptr && GetBattleIntro().state == 3; }, 400));
    CSceneControl::RequestEnding(1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneEndingId; }, 200));
    // The ending talk's pictures and the roll load on the talk's resource thread, in its own time.
    ASSERT_TRUE(RunUntilLoaded([] { return GetTalkManager() != nullptr && GetTalkManager()->flow.state == CTalkManager::KeyWait; }))
        << "scene " << GetSceneState().sceneId << ", talk " << (GetTalkManager() != nullptr ? int32_t(GetTalkManager()->flow.state) : -1);
    CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->talkFlags, 0x4u) << "talk 90";
    EXPECT_EQ(talk->endKind, TalkEndKind::StaffRoll) << "no ending route: the last pictures follow the roll";
    EXPECT_EQ(talk->sound.endingMusic, 120);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"It is over. Thank you for playing."});
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state == CTalkManager::StaffRoll; }));
    EXPECT_EQ(talk->endingShows.staffRoll.credits.size(), 3u);
    EXPECT_NE(talk->endingShows.staffRoll.eventPicture, nullptr) << "the fighter's ending picture stands on the left";
    EXPECT_FALSE(talk->sound.bgm[2].stream.IsPlaying()) << "the music waits for the turn";
    ASSERT_TRUE(RunUntil([talk] { return talk->endingShows.staffRoll.musicRequest == EndingMusicRequest::Started; }, 400));
    EXPECT_TRUE(talk->sound.bgm[2].stream.IsPlaying()) << "the ending music from its start";
    const int32_t top = talk->endingShows.staffRoll.scrollPosition;
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_LT(talk->endingShows.staffRoll.scrollPosition, top) << "the credits scroll up";
    EXPECT_TRUE(DrawnAtLayer(CTalkStaffRoll::kPriority));
    int32_t frames = 0;
    while (talk->flow.state == CTalkManager::StaffRoll && frames++ < 2000) Step({host::kPadA});
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::LastPictures; }, 100));
    EXPECT_FALSE(talk->sound.bgm[2].stream.IsPlaying()) << "the music stops for the last pictures";
    ASSERT_TRUE(RunUntil([talk] { return talk->endingShows.lastPictures.index == 1; }, 400)) << "ed_last01 follows ed_last00";
    EXPECT_TRUE(DrawnAtLayer(CTalkEndingLastCG::kPriority));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneEndingId; }, 1000));
    EXPECT_EQ(GetSceneState().sceneId, 18) << "the game over screen after the ending";
    EXPECT_EQ(GetTalkManager(), nullptr);
}

}  // namespace
