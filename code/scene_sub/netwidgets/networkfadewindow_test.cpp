// The fading window's steps: how long it takes to open and close, and what open and close do
// when the window is already on its way.
#include "code/scene_sub/netwidgets/networkfadewindow.h"

#include <gtest/gtest.h>

namespace {

int32_t FramesUntilState(CNetworkFadeWindow& w, int32_t state)
{
    int32_t frames = 0;
    while (w.state != state && frames < 100) {
        w.Update();
        ++frames;
    }
    return frames;
}

TEST(NetworkFadeWindow, OpensInTenthsOfItsTargetAndClosesTheSameWay)
{
    struct Case {
        int32_t target, openFrames;
    };
    for (const Case c : {Case{100, 10}, Case{306, 11}}) {
        CNetworkFadeWindow w;
        w.targetSize = c.target;
        w.Open();
        EXPECT_EQ(FramesUntilState(w, 2), c.openFrames) << c.target;
        EXPECT_EQ(w.size, c.target);
        EXPECT_EQ(w.alpha, 1.0f) << "exactly opaque whatever the number of steps";
        w.Open();
        EXPECT_EQ(w.state, 2) << "open on an open window does nothing";
        w.Close();
        EXPECT_EQ(w.state, 3);
        EXPECT_GT(FramesUntilState(w, 0), 0);
        EXPECT_EQ(w.size, 0);
        EXPECT_EQ(w.alpha, 0.0f);
        w.Close();
        EXPECT_EQ(w.state, 0) << "close on a closed window does nothing";
    }
}

}  // namespace
