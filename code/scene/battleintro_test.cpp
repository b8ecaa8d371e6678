/*
 * Steps the round intro frame by frame in a small battle world and checks its states, fades,
 * cockpit and announcer calls, then its saved images. The tests call StepBattleIntro with updating
 * on and drawing off, and finish the entrances by setting both fighters' roundEndFlags. Frame
 * counts are exact, so a changed fade step or an added state frame shows up here.
 */
#include "code/scene/battleintro.h"

#include <gtest/gtest.h>

#include "code/btlbg/btlannounce.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlobject.h"
#include "code/scene/battleend.h"

namespace {

// Gives each test two fighters in use, an active cockpit and a freshly reset intro.
class BattleIntro : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = world.Player(slot);
            p.ResetState(kObjClassFighter);
            p.inUse = 1;
            p.ownerSlot = uint8_t(slot);
            p.definition = std::make_unique<CHARA_DEFINITION>();
        }
        // The cockpit takes part in the intro once it is loaded.
        GetBattleCockpit()->active = 1;
        // The default reset starts state 0 with a fade from 0, which the frame counts below rely
        // on.
        GetBattleIntro().Reset();
        TalkHostScene() = 1;
        InitAnnouncersForRound(0, RoundIntroState());
    }

    // Runs frames until the intro reaches `state` (at most `limit`); the frames it took.
    int RunUntil(int32_t state, int limit)
    {
        // The state is checked after each step, so the result is at least 1 even if the intro was
        // already there; -1 means the limit ran out.
        for (int frame = 1; frame <= limit; ++frame) {
            StepBattleIntro(true, false);
            if (GetBattleIntro().state == state) return frame;
        }
        return -1;
    }

    // The scope is built from the world, so the world must be declared first; it is then also
    // destroyed last.
    CBattleWorld world;
    CBattleScope scope{world};
};

TEST_F(BattleIntro, FadeStartsAndTheDrawnAlpha)
{
    BATTLE_INTRO r;
    r.StartFade(true, 0, 0);
    EXPECT_EQ(r.fadeStep, 333);
    int frames = 0;
    while (r.fadeValue < 10000) {
        r.fadeValue = std::min(10000, r.fadeValue + r.fadeStep);
        ++frames;
    }
    // Thirty steps of 333 reach only 9990; the 31st is clamped to 10000.
    EXPECT_EQ(frames, 31);
    r.StartFade(false, 20, 10);
    EXPECT_EQ(r.fadeValue, 10000);
    // 10000 over 20 frames is 500 a frame. Zero frames, as above, leaves the step at 333.
    EXPECT_EQ(r.fadeStep, 500);
    EXPECT_TRUE(r.IsFadeDone(0));
    // The value is already full, but no frames have been held yet.
    EXPECT_FALSE(r.IsFadeDone(2));
    // Kinds 0 and 11 lose alpha as the value rises, kind 10 gains it: kind 11 at 2000 leaves 80%
    // of 255, which is 204. Kind 5 draws nothing.
    struct Case { int32_t kind, value, alpha; } cases[] = {
        {0, 0, 255}, {0, 5000, 128}, {0, 10000, 0}, {10, 0, 0}, {10, 10000, 255}, {11, 2000, 204}, {11, 10000, 0}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        r.fadeKind = c.kind;
        r.fadeValue = c.value;
        EXPECT_EQ(IntroFadeAlpha(r), c.alpha) << c.kind << " " << c.value;
    }
}

TEST_F(BattleIntro, FirstRoundFadesInCallsTheRoundAndWaitsForTheEntrances)
{
    ASSERT_NE(GetBattleCockpit(), nullptr);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 2);  // hidden for the first round
    EXPECT_EQ(GetBattleCockpit()->fadeState, 2);
    // 333 a frame: full after 31 frames (state 1), then 2 and the round call, then the skip window.
    EXPECT_EQ(RunUntil(1, 100), 30);
    EXPECT_EQ(RunUntil(3, 10), 2);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, 0);
    // Both fighters are still in their entrances: the window stays open until they finish.
    for (int i = 0; i < 5; ++i) StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 3);
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, 6);
    StepBattleIntro(true, false);  // the fight state's first frame lets the call's opening end
    EXPECT_NE(GetBtlAnnounce().round.release, 0);
}

TEST_F(BattleIntro, LaterRoundsShowTheCockpitAtOnceAndTrainingCallsNothing)
{
    world.roundWins.roundIndex = 1;
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 0);

    GetBattleIntro().Reset();
    world.roundWins.roundIndex = 0;
    world.status.battleMode = 3;
    // With the entrances already finished, state 3 lasts a single frame and leads straight to 6.
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    RunUntil(3, 100);
    EXPECT_EQ(GetBtlAnnounce().round.roundKind, -3);
    EXPECT_EQ(GetBtlAnnounce().fight.finished, 1);
    // State 6 ends on its first frame: progress is set to 100.
    EXPECT_EQ(RunUntil(6, 2), 1);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().state, BATTLE_INTRO::kOver);
}

TEST_F(BattleIntro, PausedIntroDoesNotStepAndStateFiveRestartsWithAFade)
{
    world.g.PauseFlag = 1;
    StepBattleIntro(true, false);
    // The counter standing at 0 shows that the paused call did not run the state step.
    EXPECT_EQ(GetBattleIntro().counter, 0);
    world.g.PauseFlag = 0;

    GetBattleIntro().Enter(5);
    StepBattleIntro(true, false);
    EXPECT_EQ(GetBattleIntro().fadeKind, 11);
    EXPECT_EQ(GetBattleCockpit()->fadeState, 0);
    // The step above only started the fade, so the full ten steps to 10000 are still to come.
    EXPECT_EQ(RunUntil(6, 20), 10);  // 1000 a frame from 0
}

TEST_F(BattleIntro, StateImagesAre36And5Bytes)
{
    BATTLE_INTRO r;
    r.state = 3;
    r.counter = 0x0102;
    r.fadeValue = 10000;
    std::array<uint8_t, 36> image{};
    EXPECT_EQ(r.SaveState(image), 36u);
    // Words are stored high byte first, four bytes each: state fills bytes 0-3 and counter bytes
    // 8-11, so 0x0102 lands in bytes 10 and 11.
    EXPECT_EQ(image[3], 3);
    EXPECT_EQ(image[10], 1);
    EXPECT_EQ(image[11], 2);
    BATTLE_INTRO copy;
    EXPECT_EQ(copy.LoadState(image), 36u);
    EXPECT_EQ(copy.counter, 0x0102);
    EXPECT_EQ(copy.fadeValue, 10000);
    // One byte short of the record is refused with 0.
    EXPECT_EQ(copy.LoadState(std::span<const uint8_t>(image.data(), 35)), 0u);

    std::array<uint8_t, 5> prerun{};
    IntroPreRunWord() = 1;
    world.g.BattleFastForward = 1;
    EXPECT_EQ(SaveIntroPreRun(prerun), 5u);
    // The word takes the first four bytes, the fast-forward flag the fifth.
    EXPECT_EQ(prerun, (std::array<uint8_t, 5>{0, 0, 0, 1, 1}));
    prerun[4] = 7;  // only 1 sets the flag
    EXPECT_EQ(LoadIntroPreRun(prerun), 5u);
    EXPECT_EQ(world.g.BattleFastForward, 0);
    IntroPreRunWord() = 0;
}

}  // namespace
