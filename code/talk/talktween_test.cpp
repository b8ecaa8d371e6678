/*
 * Checks the talk screen's motion classes by stepping them frame by frame and comparing the whole
 * numbers they yield. The tween, fade and turn tests start an object, run it to its end and expect
 * both the exact final value and an idle state. The shake tests feed in requests and watch which
 * shake is in force; where an offset is checked they replace the random source, so the result does
 * not depend on the shared generator. Loops that wait for an end state also carry a step limit, so
 * a run that never ends fails instead of hanging.
 */
#include "code/talk/talktween.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A point tween from (0, 0) to (10, 0) over four frames: x at the start, then after each step.
TEST(TalkTween, PointTweenFollowsItsEasingCurveAndEndsExactly)
{
    struct Case {
        TalkEasing easing;
        std::vector<int32_t> xs;
    };
    // Points are cut to whole pixels, not rounded: quadratic in at frame 3 of 4 is 10 x 9 / 16 =
    // 5.625, so 5, and quadratic out at frame 1 is 10 x 7 / 16 = 4.375, so 4.
    const Case cases[] = {
        {TalkEasing::kQuadraticIn, {0, 0, 2, 5, 10}},
        {TalkEasing::kQuadraticOut, {0, 4, 7, 9, 10}},
        {TalkEasing::kLinear, {0, 2, 5, 7, 10}},
        // Values outside the curves jump to the end at once.
        {TalkEasing(6), {10, 10, 10, 10, 10}},
        {TalkEasing(0), {10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        CTalkPointTween tween;
        tween.Start(TalkTweenRun::kEased, c.easing, 0, 0, 10, 0, 4);
        // The value straight after Start counts as well: a real curve still stands at 0 there,
        // while an unknown easing is already at 10.
        std::vector<int32_t> xs{tween.x};
        for (int i = 0; i < 4; ++i) {
            tween.Step();
            xs.push_back(tween.x);
        }
        EXPECT_EQ(xs, c.xs) << "easing " << int(c.easing);
        EXPECT_FALSE(tween.IsRunning()) << "easing " << int(c.easing);
    }
}

TEST(TalkTween, ValueTweenOfNoFramesEndsAtOnceAndOfOneFrameOnTheFirstStep)
{
    // A count of 0 or less must give the end value from the start call itself, without a Step; a
    // count of 1 still shows the start value until the first Step.
    CTalkValueTween tween;
    EXPECT_EQ(tween.StartEaseOut(0, 255, 0), 255);
    EXPECT_FALSE(tween.IsRunning());
    EXPECT_EQ(tween.StartEaseIn(255, 0, -5), 0);
    EXPECT_EQ(tween.StartEaseIn(0, 200, 1), 0);
    EXPECT_TRUE(tween.IsRunning());
    tween.Step();
    EXPECT_EQ(tween.current, 200);
    EXPECT_FALSE(tween.IsRunning());
}

// A fade-out from 255 takes 32 steps (255 - 31 x 8 = 7, then 0); a fade-in stops at 255.
TEST(TalkTween, AlphaFadeStepsEightAFrame)
{
    CTalkAlphaFade fade;
    fade.StartOut(false);
    int32_t steps = 0;
    while (fade.mode != CTalkAlphaFade::kNone && steps < 100) {
        fade.Step();
        ++steps;
        if (steps == 31) {
            EXPECT_EQ(fade.alpha, 7);
        }
    }
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(fade.alpha, 0);
    fade.StartIn(true);
    EXPECT_EQ(fade.mode, CTalkAlphaFade::kNone) << "an immediate change starts nothing";
    // Less than one step short of the limit: 250 + 8 = 258 is held at 255, and the fade ends on
    // that same step.
    fade.alpha = 250;
    fade.StartIn(false);
    fade.Step();
    EXPECT_EQ(fade.alpha, 255);
    EXPECT_EQ(fade.mode, CTalkAlphaFade::kNone);
}

// Offsets after frames 6, 12, 18 and 24 of a turn; kinds outside the table give no motion.
TEST(TalkTween, TurnMotionHopsAndWavesAndMirrorsOnTheRightSide)
{
    struct Case {
        int32_t side, kind;
        bool vertical;
        std::vector<int32_t> offsets;
    };
    // A swing is half a sine wave over the 24 frames and a wave is a full one, so at frame 6 the
    // swing is at 40 x sin 45 = 28.28, cut to 28, while the wave is already at 40. On side 1 kind
    // 3 goes the other way, and the unlisted 7 swings up there but stays still on side 0.
    const Case cases[] = {
        {0, 1, true, {-28, -40, -28, 0}},
        {0, 2, true, {28, 40, 28, 0}},
        {0, 11, true, {-40, 0, 40, 0}},
        {0, 3, false, {-28, -40, -28, 0}},
        {1, 3, false, {28, 40, 28, 0}},
        {1, 7, true, {-28, -40, -28, 0}},
        {0, 7, true, {0, 0, 0, 0}},
        {0, 20, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CTalkTurnMotion motion;
        motion.Start(c.side, c.kind);
        std::vector<int32_t> offsets;
        for (int frame = 1; frame <= 24; ++frame) {
            motion.Update();
            if (frame % 6 == 0) offsets.push_back(c.vertical ? motion.offsetY : motion.offsetX);
        }
        EXPECT_EQ(offsets, c.offsets) << "side " << c.side << " kind " << c.kind;
        EXPECT_FALSE(motion.IsRunning());
    }
}

// A fixed draw from the middle of the range, so that offsets can be worked out by hand: a bound of
// 20 gives 10.
int32_t HalfOfBound(int32_t bound) { return bound / 2; }

// Places after the listed values stay 0. The list may hold at most kParams values, as the index is
// not checked.
CTalkShake::Params ParamsOf(std::initializer_list<int32_t> values)
{
    CTalkShake::Params p{};
    size_t i = 0;
    for (int32_t v : values) p[i++] = v;
    return p;
}

TEST(TalkShake, RequestsRankByTimeThenStrength)
{
    CTalkShake shake;
    // The strengths agree with the sum of the squared ranges: 10 x 10 + 0 = 100 here, 5 x 5 + 5 x
    // 5 = 50 for the box below.
    shake.Request(CTalkShake::Type::TimedBox, 1, ParamsOf({0, 10, 0, 0, 10}));
    ASSERT_EQ(CTalkShake::Strength(CTalkShake::Type::TimedBox, shake.p), 100);
    shake.Request(CTalkShake::Type::Box, 1, ParamsOf({0, 5, 0, 5}));
    EXPECT_EQ(shake.type, CTalkShake::Type::TimedBox) << "strength 50 at the same time is weaker";
    shake.Request(CTalkShake::Type::Box, 2, ParamsOf({0, 5, 0, 5}));
    EXPECT_EQ(shake.type, CTalkShake::Type::Box) << "a later time replaces it";
    EXPECT_EQ(shake.time, 2);
    shake.Request(CTalkShake::Type::Vertical, 1, ParamsOf({0, 100}));
    EXPECT_EQ(shake.type, CTalkShake::Type::Box) << "an earlier time never replaces";
}

TEST(TalkShake, DampedShakeStaysWithinItsAmplitudeAndEnds)
{
    CTalkShake shake;
    shake.SetRandomSource([](int32_t bound) { return std::rand() % bound; });
    // Amplitudes are in 1/256 pixel: 2560 is 10 pixels and the step of 256 takes off one pixel a
    // frame, so the shake lasts 10 frames.
    shake.Request(CTalkShake::Type::Decaying, 1, ParamsOf({2560, 0, 256, 0}));
    int32_t frames = 0;
    while (shake.type == CTalkShake::Type::Decaying && frames < 100) {
        shake.Update();
        EXPECT_LE(std::abs(shake.offsetX), 10);
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(shake.type, CTalkShake::Type::Still);
    EXPECT_EQ(shake.time, 0);
}

TEST(TalkShake, QuakesStartTheirShakesAndAFadingQuakeWithoutCountEndsAtOnce)
{
    CTalkShake shake;
    shake.SetRandomSource(&HalfOfBound);
    shake.RequestQuake(CTalkShake::QuakeFading, 20, 4);
    ASSERT_EQ(shake.type, CTalkShake::Type::RandomFade);
    EXPECT_EQ(shake.p[CTalkShake::FadeSign], 1);
    std::vector<int32_t> xs;
    while (shake.type == CTalkShake::Type::RandomFade && xs.size() < 10) {
        // The offset is read before Reverse, so the first one keeps the starting sign. With 20 x
        // (1 - sine) at 0, 22.5 and 45 degrees the amplitude is 20, 12 and 5 after cutting, and
        // the half draw makes 10, 6 and 2 of it.
        shake.Update();
        xs.push_back(shake.offsetX);
        shake.Reverse();
    }
    // The amplitude dies away over the four frames while the sign turns each drawn frame.
    EXPECT_EQ(xs, (std::vector<int32_t>{10, -6, 2, 0}));
    EXPECT_EQ(shake.type, CTalkShake::Type::Still);

    shake.RequestQuake(CTalkShake::QuakeFading, 20, 0);
    shake.Update();
    EXPECT_EQ(shake.type, CTalkShake::Type::Still) << "no frame count: the shake ends at once";
    EXPECT_EQ(shake.offsetX, 0);

    shake.RequestQuake(CTalkShake::QuakeBox, 10, 0);
    EXPECT_EQ(shake.type, CTalkShake::Type::Box);
    shake.Update();
    EXPECT_EQ(shake.offsetX, -5 + 5);
    shake.RequestQuake(0, 0, 0);
    EXPECT_EQ(shake.type, CTalkShake::Type::Still) << "kind 0 only ends the shake";

    // The state is set by hand to a type other than the one the quake asks for, so a wrongly
    // accepted quake would show as a changed type.
    shake.type = CTalkShake::Type::Horizontal;
    shake.time = 70000;
    shake.RequestQuake(CTalkShake::QuakeVertical, 10, 0);
    EXPECT_EQ(shake.type, CTalkShake::Type::Horizontal) << "a shake above time 65535 ignores quakes";
}

}  // namespace
