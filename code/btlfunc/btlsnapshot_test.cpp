// The whole-battle image carries the camera and the push-box position buffers with the objects,
// so restoring a saved frame puts the view back too.
#include <gtest/gtest.h>

#include "code/btlfunc/btlcamera.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlpush.h"

TEST(BattleSnapshot, CameraAndPositionBuffersTravelWithTheBattle)
{
    CBattleWorld world;
    CBattleScope scope(world);
    GetBattleCamera().Reset();
    PositionBuffers().Reset();

    const std::vector<uint8_t> before = world.SaveState();
    ASSERT_FALSE(before.empty());

    ASSERT_NE(GetBattleCamera().SetQuake(16, 0, 0), -1);
    bytes::ByteWriter shaken;
    GetBattleCamera().SaveState(shaken);
    EXPECT_NE(world.SaveState(), before) << "the camera's shake is part of the image";

    ASSERT_TRUE(world.LoadState(before));
    EXPECT_EQ(world.SaveState(), before);
    bytes::ByteWriter restored;
    GetBattleCamera().SaveState(restored);
    EXPECT_NE(restored.data(), shaken.data()) << "loading the earlier image undid the shake";

    // A cut image is refused and the battle, camera included, stays as it was.
    std::vector<uint8_t> cut(before.begin(), before.end() - 3);
    EXPECT_FALSE(world.LoadState(cut));
    EXPECT_EQ(world.SaveState(), before);
}
