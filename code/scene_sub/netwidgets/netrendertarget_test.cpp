// The online menus' off-screen page without a graphics device: binding state, the kept size of a
// texture that could not be made, and the view.
#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netrendertarget.h"

namespace {

TEST(NetworkRenderTarget, BindsOnceAndKeepsItsSizeWithoutATexture)
{
    CNetworkRenderTarget target;
    target.EndRender();
    EXPECT_FALSE(target.IsRendering()) << "ending without a begin does nothing";
    EXPECT_EQ(target.List(), nullptr);

    target.Create(1024, 2048);
    EXPECT_EQ(target.Texture(), nullptr) << "no device here";
    EXPECT_EQ(target.Width(), 1024);
    EXPECT_EQ(target.Height(), 2048);

    target.BeginRender();
    CDrawList* list = target.List();
    ASSERT_NE(list, nullptr);
    target.BeginRender();
    EXPECT_TRUE(target.IsRendering());
    EXPECT_EQ(target.List(), list) << "a second begin binds nothing new";
    target.EndRender();
    EXPECT_FALSE(target.IsRendering());

    target.SetView(100, 150, 430, 40, 430, 7);
    EXPECT_EQ(target.GetView().destWidth, 740);
    EXPECT_EQ(target.GetView().srcWidth, 740);
    EXPECT_EQ(target.GetView().srcY, 40);
    EXPECT_EQ(target.ToLocalX(130), 30);
    target.Clear();
    EXPECT_EQ(target.GetView().destHeight, 0);
    target.Release();
    EXPECT_EQ(target.Width(), 0);
}

// Without a device nothing is drawn: the commands queued into the page are let go at the end, so a
// later render or clear starts from an empty list instead of the freed records.
TEST(NetworkRenderTarget, CommandsNotDrawnAreLetGoAtTheEnd)
{
    CNetworkRenderTarget target;
    target.Create(1024, 2048);
    for (int round = 0; round < 2; ++round) {
        target.BeginRender();
        EXPECT_EQ(QueueRenderState(target.List(), 7, 1, 0), 1);
        EXPECT_EQ(CollectDrawPrims(target.List()).size(), 1u);
        target.EndRender();
        EXPECT_TRUE(CollectDrawPrims(target.List()).empty()) << "round " << round;
    }
    target.Clear();
    EXPECT_TRUE(CollectDrawPrims(target.List()).empty());
}

}  // namespace
