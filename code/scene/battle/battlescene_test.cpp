#include "code/scene/battle/battlescene.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/loading/nowloading.h"

// The program's battle image keeps the screen fade and the scene entry parameter: a rollback to
// an image taken halfway through a fade restores the fade where it was and the entry word, and
// writing the restored battle again gives the same image.
TEST(ProgramBattleImage, RollbackRestoresTheScreenFadeAndTheEntryParameter)
{
    imagetest::KeptOutsideRecords outside;
    const ScreenFade keptFade = GetScreenFade();
    const int32_t keptEntry = GetSceneEntryParam();
    ConnectProgramBattle();
    CBattleWorld& w = Battle();

    StartScreenFade(30);
    for (int i = 0; i < 10; ++i) StepScreenFade();
    SetSceneEntryParam(77);
    const ScreenFade halfway = GetScreenFade();
    const std::vector<uint8_t> image = w.SaveState();
    ASSERT_FALSE(image.empty());

    for (int i = 0; i < 30; ++i) StepScreenFade();
    ASSERT_FALSE(IsScreenFading());
    SetSceneEntryParam(0);

    ASSERT_TRUE(w.LoadState(image));
    EXPECT_TRUE(IsScreenFading()) << "the fade that ran when the image was taken runs again";
    EXPECT_EQ(GetScreenFade().frameCounter, halfway.frameCounter);
    EXPECT_EQ(GetScreenFade().colour, halfway.colour);
    EXPECT_EQ(GetSceneEntryParam(), 77);
    EXPECT_EQ(w.SaveState(), image);

    // A short image is refused whole: neither record moves.
    SetSceneEntryParam(5);
    EXPECT_FALSE(w.LoadState(std::span(image).first(image.size() - 1)));
    EXPECT_EQ(GetSceneEntryParam(), 5);

    w.ResetServices();
    GetScreenFade() = keptFade;
    SetSceneEntryParam(keptEntry);
}
