/*
 * Checks the mirror arithmetic and the life cycle of a layer of its own, running Render and Draw
 * on an empty list.
 */
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"

#include <gtest/gtest.h>

TEST(NetworkAvatarReflectionTest, MirrorsAboutTheBaselineAtHalfHeightAndReleasesOnce)
{
    CNetworkAvatarReflectionLayer layer;
    EXPECT_EQ(layer.GetList(), nullptr);
    layer.Create();
    ASSERT_TRUE(layer.created);
    EXPECT_NE(layer.GetList(), nullptr);
    // An odd baseline shows the rounding: 201 / 2 gives 100, so DrawY is 201 + 100.
    layer.baseline = 201;
    // Top row at 301, bottom row 360 higher at -59; a point 201 high lands back on 201.
    EXPECT_EQ(layer.DrawY(), 301);
    EXPECT_EQ(layer.DrawY() - CNetworkAvatarReflectionLayer::kHeight / 2, -59);
    EXPECT_EQ(layer.DrawY() - 201 / 2, 201);
    layer.Render();
    layer.Draw();
    layer.Release();
    layer.Release();
    EXPECT_FALSE(layer.created);
    EXPECT_EQ(layer.GetList(), nullptr);
}
