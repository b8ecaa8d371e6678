/*
 * Drives one fade part through opening, closing and reopening, with MarkConfigWindowAnimes lifting
 * the gate that holds Update still.
 */
#include "code/scene_sub/netwidgets/netmenufade.h"

#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netconfigwindow.h"

TEST(NetworkMenuFadePart, FadesInThreeFramesClosesOnRequestAndWaitsForTheResources)
{
    CNetworkMenuFadePart fade;
    fade.Open();
    fade.Update();
    EXPECT_EQ(fade.state, CNetworkMenuFadePart::kFadingIn) << "nothing moves before the resources are loaded";
    EXPECT_EQ(fade.Value(), 0);

    MarkConfigWindowAnimes();
    int frames = 0;
    // The limit of 20 ends the loop if the fade never finishes, so the test fails on the count
    // instead of hanging.
    while (fade.state == CNetworkMenuFadePart::kFadingIn && frames < 20) {
        fade.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(fade.Value(), 255);
    fade.Update();
    EXPECT_EQ(fade.state, CNetworkMenuFadePart::kShown) << "shown until asked to close";
    fade.RequestClose();
    fade.Update();
    EXPECT_EQ(fade.state, CNetworkMenuFadePart::kFadingOut);
    for (int i = 0; i < 3; ++i) fade.Update();
    EXPECT_EQ(fade.state, CNetworkMenuFadePart::kGone);
    EXPECT_EQ(fade.Value(), 0);

    // Opened at its end: shown on the next update.
    fade.Reopen();
    EXPECT_EQ(fade.Value(), 255);
    EXPECT_EQ(fade.layer, CNetworkMenuFadePart::kLayer);
    fade.Update();
    EXPECT_EQ(fade.state, CNetworkMenuFadePart::kShown);
    // The ready mark is not part of the fade object, so the test takes it back itself.
    ReleaseConfigWindowAnimes();
}
