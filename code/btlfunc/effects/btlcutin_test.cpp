/*
 * Checks the timeline of a single request, the choice of the front one, the saved state and the
 * blackout stepping a battle's own list. Most tests build requests with Started and count updates,
 * so the expected values depend on each Update using exactly one frame. The blackout tests create
 * fade records directly instead of calling Load, which would also load the animations.
 */
#include "code/btlfunc/effects/btlcutin.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

// The lengths go between Init, which resets the record, and Start, which enters the first phase
// that has frames.
CUTIN_REQUEST Started(int32_t fadeIn, int32_t hold, int32_t fadeOut)
{
    CUTIN_REQUEST r;
    r.Init(0);
    r.fadeIn = fadeIn;
    r.hold = hold;
    r.fadeOut = fadeOut;
    r.Start();
    return r;
}

TEST(CutInRequest, FadeHoldFadeTimeline)
{
    CUTIN_REQUEST r = Started(6, 60, 6);
    EXPECT_TRUE(r.Update()) << "Start marked the phase as changed";
    // The first update already uses a frame: left goes from 6 to 5, and 1 - 5/6 is 1/6.
    EXPECT_FLOAT_EQ(r.alpha, 1.0f / 6);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_FALSE(r.Update());
        EXPECT_FLOAT_EQ(r.alpha, float(i) / 6);
    }
    r.Update();  // the sixth update enters the hold
    EXPECT_EQ(r.phase, 1);
    EXPECT_FLOAT_EQ(r.alpha, 1.0f);
    EXPECT_TRUE(r.Update()) << "the hold begins: its effect spawns on this update";
    int updates = 7;
    // The seventh update left 59 frames. Progress must stay at 1 down to left 30, and the loop
    // ends at 29 after 30 more updates, 37 in all.
    while (r.left >= 30) {
        EXPECT_FLOAT_EQ(r.progress, 1.0f);
        r.Update();
        ++updates;
    }
    // The ramp has just begun, at 29/30.
    EXPECT_FLOAT_EQ(r.progress, float(r.left) / 30);
    while (r.phase == 1) r.Update();
    EXPECT_EQ(r.phase, 2);
    while (!r.ended) r.Update();
    EXPECT_EQ(r.phase, 3);
    EXPECT_GT(updates, 30);
}

TEST(CutInRequest, ZeroLengthsAndFinish)
{
    CUTIN_REQUEST noFade = Started(0, 60, 6);
    noFade.Update();
    EXPECT_EQ(noFade.phase, 1) << "the first update is already in the hold";

    // Start itself walks through the three empty phases, so the request has ended before any
    // update.
    CUTIN_REQUEST none = Started(0, 0, 0);
    EXPECT_EQ(none.ended, 1) << "all lengths 0 end the request at once";
    EXPECT_FALSE(none.Update());

    CUTIN_REQUEST early = Started(6, 60, 6);
    early.Update();
    early.Finish();
    EXPECT_EQ(early.hold, 0);
    // Five frames of the fade-in remain. The fifth of these updates passes over the empty hold
    // into the fade-out, and the sixth is its first step.
    for (int i = 0; i < 6; ++i) early.Update();
    EXPECT_EQ(early.phase, 2) << "the hold is skipped";

    const struct {
        int32_t left, after;
    } holds[] = {{45, 30}, {10, 10}};
    // Finishing during the hold shortens it to 30 frames but never lengthens it.
    for (const auto& h : holds) {
        CUTIN_REQUEST r = Started(0, 60, 6);
        r.Update();
        r.left = h.left;
        r.Finish();
        EXPECT_EQ(r.left, h.after);
    }
}

TEST(CutInRequest, FrontSelection)
{
    // Both have the same kind and progress, so the higher alpha decides.
    std::vector<CUTIN_REQUEST> list(2);
    list[0].alpha = 0.5f;
    list[1].alpha = 0.8f;
    EXPECT_EQ(SelectFrontCutInRequest(list), 1);
    list[1].kind = 1;
    EXPECT_EQ(SelectFrontCutInRequest(list), 0) << "a kind 1 request stays behind a kind 0 one";
    list.push_back(CUTIN_REQUEST{});
    list[2].kind = 255;
    // Stands after the kind 255 request with full alpha, to show that the search stops there.
    list.push_back(CUTIN_REQUEST{});
    list[3].alpha = 1.0f;
    EXPECT_EQ(SelectFrontCutInRequest(list), 2) << "kind 255 is in front of all";
    EXPECT_EQ(SelectFrontCutInRequest({}), -1);
}

TEST(CutInRequest, StateRoundTripKeepsFloatsBitForBit)
{
    CBtlCutInBlackOut b;
    // Only the middle record exists, so the presence flags in the image must differ from one
    // another.
    b.fades[1] = std::make_unique<CUTIN_REQUEST>(CutInRequestRules::NewFade(101));
    b.Reset();
    b.requests.push_back(Started(6, 60, 6));
    b.requests[0].name = "Mv_CutinGrp";
    // One update makes request 0 active and counts one fade-in frame, the values expected after
    // loading.
    b.Update();
    // An exact bit pattern, compared as an integer below, shows up any rounding on the way through
    // the image.
    b.requests[0].alpha = std::bit_cast<float>(0x3EAAAAABu);
    b.bgPrio[2] = -7;
    b.renderFlag = 0;
    bytes::ByteWriter out;
    const size_t n = SaveCutInState(out, b);
    EXPECT_EQ(n, out.size());
    CBtlCutInBlackOut loaded;
    // Differs from the 0 in the saved block, so an overwritten flag would be noticed.
    loaded.loaded = 5;
    bytes::ByteReader in(out.data());
    EXPECT_EQ(LoadCutInState(loaded, in), n);
    ASSERT_EQ(loaded.requests.size(), 1u);
    EXPECT_EQ(std::bit_cast<uint32_t>(loaded.requests[0].alpha), 0x3EAAAAABu);
    EXPECT_EQ(loaded.requests[0].name, "Mv_CutinGrp");
    EXPECT_EQ(loaded.requests[0].left, b.requests[0].left);
    EXPECT_EQ(loaded.active, 0);
    EXPECT_EQ(loaded.fadeInCounter, 1);
    EXPECT_EQ(loaded.bgPrio[2], -7);
    EXPECT_EQ(loaded.renderFlag, 0);
    EXPECT_EQ(loaded.loaded, 5) << "whether the graphics are loaded stays the blackout's own";
    EXPECT_FALSE(loaded.fades[0]);
    ASSERT_TRUE(loaded.fades[1]);
    EXPECT_EQ(loaded.fades[1]->kind, 101);
    EXPECT_EQ(loaded.fades[1]->ended, 1);

    // A count that the image cannot hold is refused, and a short image too; neither changes the
    // blackout.
    CBtlCutInBlackOut untouched;
    untouched.bgPrio[0] = 3;
    std::vector<uint8_t> bad = out.data();
    // Byte 7 is the low byte of the second word, the request count. It becomes 255, and 255 * 68 =
    // 17340 bytes are more than the image holds.
    bad[7] = 0xFF;
    bytes::ByteReader badIn(bad);
    EXPECT_EQ(LoadCutInState(untouched, badIn), 0u);
    // The missing bytes belong to the fade record at the end, so the failure comes after the
    // request has been read and must still change nothing.
    bytes::ByteReader shortIn(std::span<const uint8_t>(out.data().data(), n - 3));
    EXPECT_EQ(LoadCutInState(untouched, shortIn), 0u);
    EXPECT_TRUE(untouched.requests.empty());
    EXPECT_EQ(untouched.bgPrio[0], 3);
    EXPECT_EQ(untouched.active, -1);
}

// The battle's blackout steps the battle's own requests: a finished request leaves the list, and
// the fade records restart from the round's reset.
TEST(CutInRequest, BlackoutStepsTheBattlesRequests)
{
    // The synthetic battle has to exist first, since CutInBlackOut returns the current battle's
    // object.
    battletest::SyntheticBattle battle;
    CBtlCutInBlackOut& b = CutInBlackOut();
    EXPECT_EQ(&b, &battle.world.cutIn);
    b.fades[0] = std::make_unique<CUTIN_REQUEST>(CutInRequestRules::NewFade(100));
    b.Reset();
    EXPECT_EQ(b.fades[0]->kind, 100);
    EXPECT_EQ(b.fades[0]->ended, 1);
    // The reset loads the 6 fade-in frames although the record is ended.
    EXPECT_EQ(b.fades[0]->left, 6);
    b.AddRequest(Started(2, 3, 2));
    b.AddRequest(Started(6, 60, 6));
    b.requests[1].kind = 1;
    b.Update();
    EXPECT_EQ(b.active, 0) << "the kind 0 request is in front";
    // Both requests belong to player 0 and are still fading in, so both lose their hold.
    FinishCutInRequestsOfPlayer(0);
    // The 2/3/2 request needs four updates in total and is gone. The 6/60/6 one needs twelve and
    // has had nine.
    for (int i = 0; i < 8; ++i) b.Update();
    ASSERT_EQ(b.requests.size(), 1u) << "the short request ended and left the list";
    EXPECT_EQ(b.requests[0].kind, 1);
    EXPECT_EQ(b.requests[0].hold, 0) << "finished during its fade-in: the hold is skipped";
    CUTIN_REQUEST fade = CutInRequestRules::NewFade(100);
    // Without a fade-in, Start goes directly to the hold, so one update gives alpha 1.
    fade.fadeIn = 0;
    fade.hold = 45;
    fade.Start();
    b.SetFade(fade);
    b.Update();
    EXPECT_FLOAT_EQ(b.GetDimLevel(), 1.0f) << "the fade record in its hold";
    b.EraseFade(100);
    // The update left 44 frames of the hold, and finishing cuts them to 30.
    EXPECT_EQ(b.fades[0]->left, 30);

    // Any active request stops battle time, drawn or not; the fade records do not.
    battle.world.g.CharaMoveMode = kCharaMoveModeEnable;
    b.renderFlag = 0;
    EXPECT_FALSE(IsBattleTimeFlowing());
    while (!b.requests.empty()) b.Update();
    // The fade record is still in its hold here, so time flowing again shows that only the
    // requests stop it.
    EXPECT_EQ(b.active, -1);
    EXPECT_TRUE(IsBattleTimeFlowing());
}

TEST(CutInRequest, SequenceNumbersCountUp)
{
    // Read before the first Init, which takes exactly this number. The InitDefault between the two
    // Init calls takes none, so the second gets next + 1.
    const int32_t next = CutInSequenceCounter();
    CUTIN_REQUEST a, c;
    a.Init(1);
    c.InitDefault();
    CUTIN_REQUEST d;
    d.Init(0);
    EXPECT_EQ(a.sequence, next);
    EXPECT_EQ(c.sequence, -1);
    EXPECT_EQ(d.sequence, next + 1);
    EXPECT_EQ(a.ended, 1);
    EXPECT_EQ(a.player, 1);
}

} // namespace
