/*
 * Checks the balloon's frame counting, text limits, saved image, margins and placement. The first
 * three tests work on bare values: they need no battle, because an owner id is only stored there
 * and never resolved. The last one builds a synthetic battle and compares the balloon's position
 * with points projected through the same camera, so it depends on no particular camera setting.
 */
#include "code/btlfunc/objects/btltalk.h"

#include <gtest/gtest.h>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/world/battlefixture.h"

#include <string>
#include <vector>

namespace {

TEST(SpeechBalloon, CountsDelayThenShownFramesAndKeepsItsTextBounded)
{
    CBtlTalk talk;
    talk.delayFrames = 2;
    talk.SetText(nullptr, 3);  // no text still counts its frames
    EXPECT_STREQ(talk.Text(), "");
    std::vector<int32_t> left;
    for (int i = 0; i < 6; ++i) left.push_back(talk.FrameUpdate());
    // Two updates use up the delay and leave 3 standing, the next three count down to 0, and the
    // sixth stays at 0. frameCount rises through all six, delay included.
    EXPECT_EQ(left, (std::vector<int32_t>{3, 3, 2, 1, 0, 0}));
    EXPECT_EQ(talk.frameCount, 6);

    const std::string longText(300, 'x');
    talk.SetText(longText.c_str(), 10);
    EXPECT_EQ(std::string(talk.Text()).size(), CBtlTalk::kTextBytes - 1);

    // Without an owner the offsets are the screen position; an owner makes later offsets relative.
    talk.SetScreenPosition(100, 200);
    int32_t x = 0, y = 0;
    talk.GetScreenPosition(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    talk.SetOffset(1, 2);
    EXPECT_EQ(talk.relative, 0);
    // SetOffset only tests the id for being non-zero, so 5 need not belong to a real object.
    talk.owner = 5;
    talk.SetOffset(1, 2);
    EXPECT_EQ(talk.relative, 1);
}

TEST(SpeechBalloon, StateImageIs164BytesAndALoadedTextEndsInsideItsBuffer)
{
    CBtlTalk talk;
    talk.SetFlags(3);
    // Four different bytes, so a wrong byte order in the image would show.
    talk.owner = 0x01020304u;
    talk.SetText("Hello", 60);
    talk.delayFrames = 7;
    std::vector<uint8_t> image(CBtlTalk::kStateSize);
    EXPECT_EQ(talk.SaveState(image), 164u);
    EXPECT_EQ((std::vector<uint8_t>(image.begin(), image.begin() + 8)), (std::vector<uint8_t>{0, 0, 0, 3, 1, 2, 3, 4}));
    EXPECT_EQ(image[36], 'H');

    CBtlTalk copy;
    EXPECT_EQ(copy.LoadState(image), 164u);
    EXPECT_EQ(copy.owner, 0x01020304u);
    EXPECT_EQ(copy.showFrames, 60);
    EXPECT_EQ(copy.delayFrames, 7);
    EXPECT_STREQ(copy.Text(), "Hello");

    // Overwrites all 128 text bytes, ending zero included; LoadState must put a zero in the last
    // one, which leaves 127 characters.
    std::fill(image.begin() + 36, image.end(), 'z');  // a text without its end
    EXPECT_EQ(copy.LoadState(image), 164u);
    EXPECT_EQ(std::string(copy.Text()).size(), CBtlTalk::kTextBytes - 1);
    // One byte short of the full image is already refused.
    EXPECT_EQ(copy.LoadState(std::span<const uint8_t>(image.data(), 163)), 0u);
    EXPECT_EQ(copy.SaveState(std::span<uint8_t>(image.data(), 100)), 0u);
}

TEST(SpeechBalloon, TextStaysBetweenTheScreenMargins)
{
    // In turn: 640 - 50 = 590 fits as it is; 10 - 50 = -40 is raised to 48; 1250 - 50 = 1200 is
    // lowered to 1232 - 100 = 1132; 1200 - 200 = 1000 is lowered to 1232 - 400 = 832.
    struct Case { int32_t centre, width, x; } cases[] = {
        {640, 100, 590}, {10, 100, 48}, {1250, 100, 1132}, {1200, 400, 832},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampBalloonX(c.centre, c.width), c.x) << c.centre << " " << c.width;
}

} // namespace

namespace {

// A balloon follows its owner where the owner is drawn: its position on its base, with a relative
// offset on the side the owner faces.
TEST(SpeechBalloon, FollowsTheOwnerOnItsBase)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& owner = b.P(0);
    owner.posX = 12800;
    owner.posY = -6400;
    owner.baseX = 2560;
    owner.baseY = 1280;
    const auto [ownerX, ownerY] = GetBattleCamera().WorldToScreen(12800 + 2560, -6400 + 1280);
    CBtlTalk talk;
    talk.owner = owner.id;
    // relative is still 0, so the offsets are kept as the pixel distance from the owner, 30 and
    // -40.
    talk.SetScreenPosition(ownerX + 30, ownerY - 40);
    int32_t x = 0, y = 0;
    talk.GetScreenPosition(x, y);
    EXPECT_EQ(x, ownerX + 30);
    EXPECT_EQ(y, ownerY - 40);
    EXPECT_EQ(talk.offsetX, 30);

    // With an owner set this also turns relative on, so the 100 now counts as 100 * 128 world
    // units, added for facing 0 and subtracted for facing 1.
    talk.SetOffset(100, 0);
    owner.facing = 0;
    talk.GetScreenPosition(x, y);
    const auto [rightX, rightY] = GetBattleCamera().WorldToScreen(12800 + 2560 + 100 * 128, -6400 + 1280);
    EXPECT_EQ((std::pair{x, y}), (std::pair{rightX, rightY}));
    owner.facing = 1;
    talk.GetScreenPosition(x, y);
    const auto [leftX, leftY] = GetBattleCamera().WorldToScreen(12800 + 2560 - 100 * 128, -6400 + 1280);
    EXPECT_EQ((std::pair{x, y}), (std::pair{leftX, leftY}));
}

}  // namespace
