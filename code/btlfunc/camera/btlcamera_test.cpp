/*
 * Steps a battle camera frame by frame on hand-made fighter points and compares its goal, smoothed
 * position, view, shake and screen positions with worked numbers. World positions count 128 units
 * to the pixel, and y falls as things rise. The fixture tests each run on a camera of their own,
 * whereas the talk offset and stage edge tests act on the shared one from GetBattleCamera and so
 * reset it first. The snapshot tests pin the record's layout and require a rejected load to leave
 * the camera as it was. The last test holds the battle math to the standard library.
 */
#include "code/btlfunc/camera/btlcamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "code/btlfunc/world/btlmath.h"
#include "code/btlfunc/camera/btlcamerafighters.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    CBtlCamera cam;

    // Plays one frame. The old points must be cleared first because AddPoint accumulates, and a
    // leftover point would widen the group that the goal is derived from.
    void Frame(std::initializer_list<CAMERA_POINT> pts)
    {
        cam.ClearPoints();
        for (const CAMERA_POINT& p : pts) cam.AddPoint(p.x, p.y);
        cam.Update();
    }
};

TEST_F(CameraTest, GoalZoomFollowsTheWidthOfThePoints)
{
    // 1000 pixels apart: 1 - (128000 - 116479) / 62721 x 0.22705317.
    Frame({{-64000, 0}, {64000, 0}});
    EXPECT_NEAR(cam.goal.zoom, 0.95829, 1e-4);
    EXPECT_EQ(cam.goal.x, 0);
    // Narrower than 116479 units: zoom 1.
    Frame({{-50000, 0}, {50000, 0}});
    EXPECT_FLOAT_EQ(cam.goal.zoom, 1.0f);
}

TEST_F(CameraTest, GoalHeightRisesWithAHighFighterAndStopsAtTheCeiling)
{
    // 341.25 pixels are 43680 units, so a fighter at -53680 leaves an excess of 10000.
    Frame({{0, -53680}});
    EXPECT_EQ(cam.goal.y, -10000);  // the excess over 341.25 pixels
    // The excess here would be 256320; the goal stops at 102400 units, which is 800 pixels.
    Frame({{0, -300000}});
    EXPECT_EQ(cam.goal.y, -102400);
    Frame({{0, -1000}});
    EXPECT_EQ(cam.goal.y, 0);
}

TEST(CameraApproach, StepsAreClampedAndNeverOvershoot)
{
    // The distance over the divisor is first bounded to 256..25600, then by the distance left.
    // From 0 to 100 the raw step of 10 rises to 256 and is cut back to 100, so the value lands on
    // its target instead of swinging around it.
    const struct { int32_t value, target, divisor, expected; } cases[] = {
        {0, 100000, 10, 10000},    // a tenth of the distance
        {0, 1000, 10, 256},        // at least 2 pixels
        {0, 100, 10, 100},         // but not past the target
        {0, 1000000, 10, 25600},   // at most 200 pixels
        {5000, 0, 10, 4500},       // downward too
        {42, 42, 10, 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraApproach(c.value, c.target, c.divisor), c.expected) << c.value << " -> " << c.target;
    }
}

TEST_F(CameraTest, ClampingKeepsTheViewWithinTheStage)
{
    // Stage 2560 pixels: S = 1408 pixels, half view 640: the centre stays within 768 pixels.
    for (int i = 0; i < 200; ++i) Frame({{2000000, 0}});
    EXPECT_EQ(cam.goal.x, 98304);
    EXPECT_EQ(cam.current.x, 98304);
    EXPECT_EQ(cam.view.x, 98304);
    // The range reaches 89600 units (700 pixels) to each side of the centre but is cut at the
    // stage limit: 98304 + 89600 = 187904 becomes 163840, while the left end is untouched.
    const auto [lo, hi] = cam.GetViewXRange();
    EXPECT_EQ(lo, 98304 - 89600);
    EXPECT_EQ(hi, 163840);
}

TEST_F(CameraTest, NarrowingWaitsFortyFramesWideningDoesNot)
{
    // Enough frames for the smoothed zoom to settle, so that the next change comes from the new
    // points alone.
    for (int i = 0; i < 300; ++i) Frame({{-80000, 0}, {80000, 0}});
    const float wide = cam.current.zoom;
    EXPECT_LT(wide, 1.0f);
    // Widening again: the zoom follows on the first frame.
    Frame({{-90000, 0}, {90000, 0}});
    EXPECT_LT(cam.current.zoom, wide);
    for (int i = 0; i < 300; ++i) Frame({{-90000, 0}, {90000, 0}});
    const float held = cam.current.zoom;
    // The points now ask for zoom 1, yet the value must stay exactly equal for 40 frames; the 41st
    // is the first that may move it.
    for (int i = 1; i <= 40; ++i) {
        Frame({{-1000, 0}, {1000, 0}});
        ASSERT_EQ(cam.current.zoom, held) << "frame " << i;
    }
    Frame({{-1000, 0}, {1000, 0}});
    EXPECT_GT(cam.current.zoom, held);
}

TEST_F(CameraTest, VerticalQuakeFollowsTheTable)
{
    Frame({{0, 0}});
    ASSERT_EQ(cam.view.y, 0);
    cam.SetQuake(6, 0, 0);
    const int32_t a = 256;  // 2 pixels at zoom 1
    // The table's 4 becomes 1024 units, or 8 pixels. A time of 6 covers six frames, and the
    // seventh shows the view back at rest.
    const int32_t expected[] = {-4 * a, 0, 4 * a, 0, -4 * a, 0, 0};
    for (int32_t e : expected) {
        Frame({{0, 0}});
        EXPECT_EQ(cam.view.y, e);
    }
}

TEST_F(CameraTest, QuakeSlotsTakeTheWeakerOfOneKindThenFreeSlotsAndNeverSlotZero)
{
    cam.SetQuake(10, 1, 0);
    EXPECT_EQ(cam.shake[1].time, 10);
    EXPECT_EQ(cam.shake[0].time, 0);
    cam.SetQuake(20, 1, 50);  // same kind, more time: overwrites slot 1
    EXPECT_EQ(cam.shake[1].time, 20);
    EXPECT_EQ(cam.shake[1].value, 50);
    EXPECT_EQ(cam.shake[2].time, 0);
    cam.SetQuake(5, 1, 0);  // same kind, less time: a free slot
    EXPECT_EQ(cam.shake[2].time, 5);
    // Eight kinds that no slot holds yet, so each needs a free slot. Slots 3 to 7 take kinds 20 to
    // 60, and 70, 80 and 90 find none.
    for (int k = 2; k < 10; ++k) cam.SetQuake(30, k * 10, 0);
    EXPECT_EQ(cam.shake[7].kind, 60);  // the last free slot went to the 5th of these; the rest dropped
    EXPECT_EQ(cam.shake[0].time, 0);
    cam.SetQuake(0, 1, 0);
    cam.SetQuake(-4, 1, 0);
    EXPECT_EQ(cam.shake[0].time, 0);
}

TEST_F(CameraTest, FocusPullsTheViewWhileItHolds)
{
    // A frame runs before the request so that the values it keeps from the view, here y and zoom,
    // are settled ones.
    Frame({{0, 0}});
    CAMERA_FOCUS_REQUEST r;
    r.x = 40000;
    r.y = kCameraKeepValue;
    r.holdFrames = 3;
    cam.SetFocus(r);
    EXPECT_FLOAT_EQ(cam.focus1.zoom, 1.0f);  // zoom 0: the view's own
    std::vector<int32_t> xs;
    for (int i = 0; i < 7; ++i) {
        Frame({{0, 0}});
        xs.push_back(cam.view.x);
    }
    // Requested, three held frames, then the ease-out frame at full weight.
    EXPECT_EQ(xs, (std::vector<int32_t>{40000, 40000, 40000, 40000, 0, 0, 0}));
    EXPECT_EQ(cam.focus1.state, 0);
}

TEST_F(CameraTest, EasedFocusBlendsByTheEaseCurve)
{
    Frame({{0, 0}});
    CAMERA_FOCUS_REQUEST r;
    r.x = 10000;
    r.y = 0;
    r.easeIn = 2;  // p^2
    // Four frames make progress move in quarters, whose squares are exact in binary; 10000 x
    // 0.0625 is exactly 625, so the test can compare for equality.
    r.inFrames = 4;
    r.holdFrames = 10;
    cam.SetFocus(r);
    Frame({{0, 0}});  // requested -> easing in, progress 0
    EXPECT_EQ(cam.view.x, 0);
    Frame({{0, 0}});  // progress 0.25, weight 0.0625
    EXPECT_EQ(cam.view.x, 625);
    Frame({{0, 0}});  // 0.5 -> 0.25
    EXPECT_EQ(cam.view.x, 2500);
}

TEST_F(CameraTest, ClippingToItsOwnValueDoesNothingAndTurningOnEasesIn)
{
    EXPECT_TRUE(cam.clamping);
    cam.SetClipping(1);
    EXPECT_EQ(cam.focus3.state, 0);
    cam.SetClipping(0);
    EXPECT_FALSE(cam.clamping);
    for (int i = 0; i < 100; ++i) Frame({{2000000, 0}});
    const int32_t outside = cam.view.x;
    EXPECT_GT(outside, 98304);
    // Turning clamping on would make the view jump to 98304. The third focus holds the old place
    // at first and then fades over 30 frames, so the 40 frames below outlast it.
    cam.SetClipping(1);
    EXPECT_EQ(cam.focus3.state, CBtlFocusCamera_Element::kRequested);
    EXPECT_EQ(cam.focus3.outFrames, 30);
    Frame({{2000000, 0}});
    EXPECT_EQ(cam.view.x, outside);  // held where it was
    for (int i = 0; i < 40; ++i) Frame({{2000000, 0}});
    EXPECT_EQ(cam.view.x, 98304);
}

TEST_F(CameraTest, WorldToScreenPutsTheGroundEightyPixelsAboveTheBottom)
{
    Frame({{0, 0}});
    const auto [x, y] = cam.WorldToScreen(0, 0);
    EXPECT_NEAR(x, 640, 1);
    EXPECT_NEAR(y, 640, 1);
    // 12800 units are 100 pixels, and negative y is up, so the point moves right and towards the
    // top.
    const auto [x2, y2] = cam.WorldToScreen(12800, -12800);
    EXPECT_NEAR(x2, 740, 1);
    EXPECT_NEAR(y2, 540, 1);
}

// The talk's shake moves the battle's view by whole pixels on the next rebuild; 0, 0 puts it back.
TEST(TalkCameraOffset, MovesTheStageViewAndReturns)
{
    CBtlCamera& cam = GetBattleCamera();
    cam.Reset();
    const auto frame = [&cam] {
        cam.ClearPoints();
        cam.AddPoint(0, 0);
        cam.Update();
        return cam.WorldToScreen(0, 0);
    };
    const auto still = frame();
    // A nonzero depth word beforehand shows that the call clears it, not merely that it was zero
    // already.
    cam.offset.third = 640;
    SetTalkCameraOffset(10, -6);
    EXPECT_EQ(cam.offset.x, 1280);
    EXPECT_EQ(cam.offset.y, -768);
    EXPECT_EQ(cam.offset.third, 0);
    const auto shaken = frame();
    // The view moves, not the point: 10 pixels right and 6 up make the world appear 10 further
    // left and 6 lower.
    EXPECT_NEAR(shaken.first, still.first - 10, 1);
    EXPECT_NEAR(shaken.second, still.second + 6, 1);
    SetTalkCameraOffset(0, 0);
    EXPECT_EQ(frame(), still);
    // The camera outlives this test, so it is handed on in its reset state.
    cam.Reset();
}

TEST(StageLimits, OverrunAndEdgeSide)
{
    GetBattleCamera().Reset();
    GetBattleCamera().SetStageWidth(2560);
    const int32_t L = 163840;
    // The edges are not symmetric: standing exactly on the right limit already counts as side 1
    // with no overrun, while the left limit counts as side 2 only once passed. The overrun carries
    // the sign of its side.
    const struct { int32_t x; int32_t overrun; int side; } cases[] = {
        {0, 0, 0}, {L - 1, 0, 0}, {L, 0, 1}, {L + 5, 5, 1}, {-L, 0, 0}, {-L - 1, -1, 2},
    };
    for (const auto& c : cases) {
        CHARA_DATA o;
        // The position is split over two fields, so a check that read just one of them would be
        // 100 units off or more.
        o.posX = c.x - 100;
        o.baseX = 100;
        EXPECT_EQ(GetStageOverrun(o), c.overrun) << c.x;
        EXPECT_EQ(GetStageEdgeSide(o), c.side) << c.x;
    }
}

TEST_F(CameraTest, SnapshotRecordStartsWithItsBigEndianWords)
{
    cam.zoomDirection = -1;
    cam.zoomHold = 40;
    cam.lockFlags = 2;
    cam.lockTimer = 5;
    bytes::ByteWriter out;
    cam.SaveState(out);
    // Six four-byte words: zoom direction, zoom hold, clamping, lock flags, lock timer and stage
    // width, with 2560 as 0x0A00.
    const std::vector<uint8_t> head(out.data().begin(), out.data().begin() + 24);
    EXPECT_EQ(head, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5,
                                          0, 0, 0x0A, 0x00}));
}

TEST_F(CameraTest, SnapshotRoundTripsAndRejectsCorruptRecords)
{
    for (int i = 0; i < 10; ++i) Frame({{-70000, -50000}, {90000, 0}});
    // One of the nine shake frames is spent before saving, so the shake still runs through the
    // five frames compared below. They agree only if the random generator's state travels in the
    // record too.
    cam.SetQuake(9, 2, 30);
    Frame({{-70000, -50000}, {90000, 0}});
    // Saving with a shift pushed puts the matrix stack into the record; both cameras must pop it
    // before going on.
    cam.PushProjectionShift(0.25f);
    bytes::ByteWriter out;
    cam.SaveState(out);
    const std::vector<uint8_t> image = out.take();

    CBtlCamera copy;
    bytes::ByteReader in(image);
    ASSERT_TRUE(copy.LoadState(in));
    EXPECT_TRUE(in.at_end());
    bytes::ByteWriter again;
    copy.SaveState(again);
    EXPECT_EQ(again.data(), image);
    // Both go on identically, random shake included.
    cam.PopProjectionShift();
    copy.PopProjectionShift();
    for (int i = 0; i < 5; ++i) {
        Frame({{0, 0}});
        copy.ClearPoints();
        copy.AddPoint(0, 0);
        copy.Update();
        EXPECT_EQ(copy.view.x, cam.view.x);
        EXPECT_EQ(copy.view.y, cam.view.y);
    }

    // A short image, and one whose point count exceeds the bytes left, change nothing.
    CBtlCamera fresh;
    bytes::ByteWriter before;
    fresh.SaveState(before);
    // One cut falls inside the leading words, the other loses just the final byte, so nothing may
    // be applied before the whole record has been read.
    for (size_t cut : {size_t(10), image.size() - 1}) {
        bytes::ByteReader shortIn(std::span<const uint8_t>(image.data(), cut));
        EXPECT_FALSE(fresh.LoadState(shortIn));
    }
    std::vector<uint8_t> bad = image;
    const size_t countAt = 6 * 4 + 8 * 4;
    // The count is big-endian, so this is its highest byte, and the count becomes more than two
    // billion.
    bad[countAt] = 0x7F;
    bytes::ByteReader badIn(bad);
    EXPECT_FALSE(fresh.LoadState(badIn));
    bytes::ByteWriter after;
    fresh.SaveState(after);
    EXPECT_EQ(after.data(), before.data());
}

TEST(BattleMath, AgreesWithTheLibraryToRounding)
{
    // The sweep spans over six full turns, which exercises the reduction of large and negative
    // angles.
    for (double x = -20.0; x <= 20.0; x += 0.37) {
        EXPECT_NEAR(btlmath::Sin(x), std::sin(x), 1e-14) << x;
        EXPECT_NEAR(btlmath::Cos(x), std::cos(x), 1e-14) << x;
        EXPECT_NEAR(btlmath::Atan2(x, 3.0), std::atan2(x, 3.0), 1e-14) << x;
        EXPECT_NEAR(btlmath::Atan2(-3.0, x), std::atan2(-3.0, x), 1e-14) << x;
    }
    EXPECT_EQ(btlmath::Atan2(0.0, 0.0), 0.0);
    EXPECT_NEAR(btlmath::Tan(btlmath::kPi / 8), std::tan(btlmath::kPi / 8), 1e-15);
}

} // namespace
