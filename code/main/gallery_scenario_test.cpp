// The gallery from the first frame, through the real scene switch with scripted pads: boot, title,
// main menu, "Pictures and music", the category column and the grid; a picture bought with exactly
// the wallet; the two-page picture paged and stepped to its neighbour; the sound test of the
// sample fighter's voices (play, pause, resume, loop, stop, buy-all refused for want of points);
// back through the exit entry to the main menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "code/main/bootscenario_fixture.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/scene/gallery/gallerycatalogue.h"
#include "code/scene/gallery/galleryscene.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "tools/sample_gallery.h"

namespace {

class GalleryScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override { AddGallerySampleData(data); }
    void TearDown() override
    {
        GallerySceneRelease();
        SetPointWallet(0);
        BootScenarioTest::TearDown();
    }
    static CGalleryScene& Scene() { return *GetGalleryScene(); }
    // Frames until the scene reaches the state (loader threads get a little time).
    void WaitState(int32_t state, int limit = 3000)
    {
        ASSERT_TRUE(RunUntil([state] { return GetGalleryScene() != nullptr && GetGalleryScene()->state == state; }, limit))
            << "state " << (GetGalleryScene() ? GetGalleryScene()->state : -99) << ", waiting for " << state;
    }
    // A YES answer to the open question: the cursor starts on NO.
    void AnswerYes()
    {
        for (int f = 0; f < 30; ++f) Step();
        Press(host::kPadUp);
        Press(host::kPadA);
    }
    void EnterGallery()
    {
        EnterMainMenuFromBoot();
        for (int i = 0; i < 5; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 8; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 5);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kGallerySceneId; }, 200));
        WaitState(0);
    }
};

TEST_F(GalleryScenario, PicturesArePagedSteppedAndBoughtWithExactlyTheWallet)
{
    EnterGallery();
    CGalleryScene& scene = Scene();
    // The grid of "main": three pictures on one row; only the first is open from the start.
    ASSERT_EQ(scene.List(0).GetCount(), 3);
    EXPECT_EQ(scene.List(11).GetCount(), 0);
    EXPECT_TRUE(IsGalleryUnlocked(1));
    EXPECT_FALSE(IsGalleryUnlocked(2));
    EXPECT_FALSE(IsGalleryUnlocked(3));
    // The pixel sketch follows the sketch's name and opened with it.
    EXPECT_TRUE(IsGalleryUnlocked(7));
    // The animation sets: the parts and the cursors come from their pattern files.
    ASSERT_NE(scene.anims.galleryData.fileData, nullptr) << "gallery00.pat";
    ASSERT_NE(scene.anims.cursorData.fileData, nullptr) << "cursor_ef00.pat";
    EXPECT_EQ(scene.anims.info->GetView(), 1);
    EXPECT_EQ(scene.anims.viewBackdrop->GetView(), 0);
    EXPECT_EQ(scene.anims.leftLabel[0], "START");
    EXPECT_EQ(scene.anims.leftLabel[1], "NO_SELECT");
    Press(host::kPadA);
    ASSERT_EQ(scene.state, 1);
    EXPECT_EQ(scene.anims.thumbLabel, "START");
    EXPECT_EQ(scene.anims.leftLabel[0], "SUB_START");
    EXPECT_EQ(scene.anims.thumb->GetX(), scene.cursorX + 465) << "the thumbnail cursor sits on the selection";

    // The night study costs 500 points: with 500 in the wallet the purchase leaves 0.
    SetPointWallet(500);
    Press(host::kPadLeft);
    ASSERT_EQ(scene.SelectedItem()->title, "Night study");
    Press(host::kPadA);
    ASSERT_EQ(scene.state, 10);
    AnswerYes();
    ASSERT_TRUE(RunUntil([&] { return scene.state == 1; }, 200));
    EXPECT_EQ(GetPointWallet(), 0u);
    EXPECT_TRUE(IsGalleryUnlocked(3));

    // The sketch has two pages of 1,600 x 900: shown at the fit scale 0.8; confirm pages 1, 2, 1.
    Press(host::kPadRight);
    ASSERT_EQ(scene.SelectedItem()->title, "Fighter sketch");
    Press(host::kPadA);
    WaitState(3);
    EXPECT_TRUE(IsGallerySeen(1));
    EXPECT_EQ(scene.view.width, 1600);
    EXPECT_FLOAT_EQ(scene.view.fitScale, 0.8f);
    EXPECT_EQ(scene.page, 0);
    EXPECT_EQ(scene.anims.viewBackdrop->GetView(), 1) << "the viewer's backdrop";
    EXPECT_EQ(scene.anims.titleBar->GetView(), 1);
    Press(host::kPadA);
    WaitState(3);
    EXPECT_EQ(scene.page, 1);
    Press(host::kPadA);
    WaitState(3);
    EXPECT_EQ(scene.page, 0);
    // Next picture: the stage study is locked, so the bought night study follows.
    Press(host::kPadRightShoulder);
    WaitState(3);
    EXPECT_EQ(scene.SelectedItem()->title, "Night study");
    EXPECT_EQ(scene.pages, 1);
    EXPECT_EQ(scene.view.width, 1280);
    // Its only page: confirm does not reload it.
    Press(host::kPadA);
    EXPECT_EQ(scene.state, 3);
    Press(host::kPadB);
    EXPECT_EQ(scene.state, 1);
    EXPECT_EQ(scene.anims.viewBackdrop->GetView(), 0);
    Press(host::kPadB);
    EXPECT_EQ(scene.state, 0);
    EXPECT_EQ(scene.anims.thumbLabel, "END");
    EXPECT_EQ(scene.anims.leftLabel[0], "SUB_END");

    // Up from the first category wraps to the exit entry; confirm there leaves for the main menu.
    Press(host::kPadUp);
    EXPECT_EQ(scene.category, 11);
    EXPECT_EQ(scene.anims.leftLabel[0], "END");
    EXPECT_EQ(scene.anims.leftLabel[11], "START");
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 200));
    EXPECT_EQ(GetGalleryScene(), nullptr);
}

// The movie category plays the application movie; cancel stops it and the gallery music returns.
TEST_F(GalleryScenario, AMovieItemPlaysAndCancelBringsTheGalleryMusicBack)
{
    EnterGallery();
    LoadAppMovieTable();  // what the program's start-up reads
    CGalleryScene& scene = Scene();
    Press(host::kPadDown);
    ASSERT_EQ(scene.category, 1);
    Press(host::kPadA);
    Press(host::kPadA);
    ASSERT_EQ(scene.state, 2);
    EXPECT_EQ(GetCurrentMovieIndex(), 0);
    for (int f = 0; f < 10; ++f) Step();
    EXPECT_EQ(scene.state, 2) << "the movie runs for its three seconds";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([&] { return scene.state == 1; }, 100));
    EXPECT_EQ(GetCurrentMovieIndex(), -1);
    EXPECT_EQ(GetCurrentBgmNumber(), kGalleryBgm);
    EXPECT_TRUE(IsGallerySeen(4));
    FreeAppMovieManager();
}

// A picture whose file is missing opens an empty viewer that cancel still leaves.
TEST_F(GalleryScenario, AViewerWithoutItsPictureIsLeftWithCancel)
{
    std::filesystem::remove(folder_.path() / "grpdat/Gallery/csel/000_00.tga");
    EnterGallery();
    CGalleryScene& scene = Scene();
    Press(host::kPadDown);
    Press(host::kPadDown);
    ASSERT_EQ(scene.category, 2);
    Press(host::kPadA);
    Press(host::kPadA);
    WaitState(3);
    EXPECT_EQ(scene.picture, nullptr);
    EXPECT_EQ(scene.view.width, 0);
    Press(host::kPadB);
    EXPECT_EQ(scene.state, 1);
}

TEST_F(GalleryScenario, TheSoundTestPlaysPausesLoopsAndRefusesABuyAllWithoutPoints)
{
    EnterGallery();
    CGalleryScene& scene = Scene();
    for (int i = 0; i < 8; ++i) Press(host::kPadDown);
    ASSERT_EQ(scene.category, 8);
    Press(host::kPadA);
    Press(host::kPadA);
    ASSERT_EQ(scene.state, 4);
    CGallerySoundPlayer& sound = scene.sound;
    ASSERT_TRUE(RunUntilLoaded([&] { return sound.loaded > 0 && !sound.Loading(); }));
    ASSERT_EQ(sound.rowCount, 3);
    EXPECT_TRUE(sound.RowUnlocked(0));
    EXPECT_FALSE(sound.RowUnlocked(1));
    ASSERT_TRUE(RunUntil([] { return !IsScreenFading(); }, 100));
    EXPECT_EQ(GetScreenFade().toAlpha, 0) << "the list faded in after the gallery's fade-out";
    // The list's animations come from the sample pattern files, every frame they name present.
    SoundTestAnimations& anims = sound.anims;
    ASSERT_TRUE(anims.Loaded());
    ASSERT_TRUE(anims.CursorsLoaded());
    for (const char* frame : {"gallery_side01", "gallery_side10", "gallery_info01", "button_play_000", "button_play_103",
                              "button_loop_000", "button_loop_100", "gallery_bg007"})
        EXPECT_GE(anims.galleryData.FindPattern(frame), 0) << frame;
    for (const char* frame : {"Rcursor592_na_000", "Rcursor592_ac_000", "Rcursor592_ac_103", "Rcursor592_ac_203"})
        EXPECT_GE(anims.cursorData.FindPattern(frame), 0) << frame;
    EXPECT_EQ(anims.playLabel, "OFF");
    EXPECT_EQ(anims.loopLabel, "OFF");

    // Play, pause, resume: the play mark lights while the voice plays.
    Press(host::kPadA);
    EXPECT_EQ(sound.playingRow, 0);
    ASSERT_NE(sound.Voice(0), nullptr);
    EXPECT_TRUE(sound.Voice(0)->IsPlaying());
    EXPECT_TRUE(IsGallerySeen(1024));
    EXPECT_EQ(anims.playLabel, "ON");
    Press(host::kPadA);
    EXPECT_EQ(sound.paused, 1);
    EXPECT_FALSE(sound.Voice(0)->IsPlaying());
    EXPECT_EQ(anims.playLabel, "OFF");
    Press(host::kPadA);
    EXPECT_EQ(sound.paused, 0);
    EXPECT_TRUE(sound.Voice(0)->IsPlaying());
    EXPECT_EQ(anims.playLabel, "ON");
    // With loop on the voice starts again when it ends.
    Press(host::kPadY);
    EXPECT_EQ(sound.loop, 1);
    EXPECT_EQ(anims.loopLabel, "ON");
    for (int f = 0; f < 60; ++f) Step();
    EXPECT_EQ(sound.playingRow, 0);
    EXPECT_TRUE(sound.Voice(0)->IsPlaying());
    // Stop: no row plays.
    Press(host::kPadX);
    EXPECT_EQ(sound.playingRow, -1);
    EXPECT_FALSE(sound.Voice(0)->IsPlaying());
    EXPECT_EQ(anims.playLabel, "OFF");

    // Buy-all of 500 points with an empty wallet: the not-enough message, nothing unlocked.
    Press(host::kPadStart);
    ASSERT_EQ(sound.questionOpen, 1);
    EXPECT_EQ(sound.buyAllTotal, 500u);
    AnswerYes();
    ASSERT_TRUE(RunUntil([&] { return sound.messageOnly == 1; }, 200));
    EXPECT_FALSE(sound.RowUnlocked(1));
    for (int f = 0; f < 30; ++f) Step();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return sound.questionOpen == 0; }, 200));
    // With 500 points the buy-all leaves 0 and opens both rows.
    SetPointWallet(500);
    Press(host::kPadStart);
    AnswerYes();
    ASSERT_TRUE(RunUntil([&] { return sound.questionOpen == 0; }, 200));
    EXPECT_EQ(GetPointWallet(), 0u);
    EXPECT_TRUE(sound.RowUnlocked(1));
    EXPECT_TRUE(sound.RowUnlocked(2));
    // Nothing left to buy: the message, nothing spent.
    Press(host::kPadStart);
    EXPECT_EQ(sound.messageOnly, 1);

    for (int f = 0; f < 30; ++f) Step();
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return sound.questionOpen == 0; }, 200));
    Press(host::kPadB);
    WaitState(1);
    EXPECT_EQ(sound.closed, 1);
    EXPECT_EQ(anims.playMark, nullptr) << "closing frees the list's animations";
}

}  // namespace
