/*
 * Checks the interruption timer, the phase query and the hand-over of streamed sound requests
 * against the real system loader. The fixture swaps in its own sound-effect manager, so the play
 * queue shows which effect a reset chose, and puts the saved one back afterwards. Several tests
 * write loader and request states directly to reach situations that would otherwise need a file.
 * As the loader, the request and the timer are shared objects, TearDown returns them to rest for
 * the next test.
 */
#include "code/sceneproc/interrupt/challenger.h"

#include <gtest/gtest.h>

#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// A fresh sound-effect manager whose "normal_se" list holds the two interruption sounds.
class ChallengerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager's state is moved out whole and replaced by an empty one, so the queue read
        // by LastPlayedSound holds only this test's sounds.
        savedManager_ = std::move(GetSoundEffectManagerState());
        GetSoundEffectManagerState() = SoundEffectManagerState{};
        CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
        // Size 156 makes 155 the last valid index; the slots other than 153 and 155 stay null.
        list->elements.resize(156);
        const uint8_t bytes[] = {1, 2, 3, 4};
        for (const int32_t n : {153, 155}) {
            list->elements[n] = std::make_unique<CSoundEffect_Element>();
            list->elements[n]->LoadFromMemory(bytes);
        }
        InitStreamedSoundRequest();
    }
    void TearDown() override
    {
        // The loader is cancelled before its state and the request are reset, so no work started
        // by a test carries on into the next one.
        ReleaseChallengerScene();
        GetStreamedSoundLoader().Reset();
        GetStreamedSoundRequest().state = 0;
        GetChallengerState() = ChallengerState{};
        GetSoundEffectManagerState() = std::move(savedManager_);
    }

    static int32_t LastPlayedSound()
    {
        const auto& queue = GetSoundEffectManagerState().playQueue;
        // An empty queue answers -1, which matches neither sound number, so a missing play fails
        // the comparison instead of reading back() of an empty container.
        return queue.empty() ? -1 : queue.back().element;
    }

private:
    SoundEffectManagerState savedManager_;
};

}  // namespace

TEST_F(ChallengerTest, ResetPlaysTheChosenSoundAndRestartsTheCounters)
{
    const struct {
        int32_t choice;
        int32_t sound;
    } cases[] = {{1, 155}, {0, 153}, {7, 155}};
    for (const auto& c : cases) {
        // Each field starts away from its reset value, and the loader starts as playing with no
        // target, so the checks below can pass only if the reset wrote them. Choice 7 shows that
        // any non-zero value selects sound 155.
        GetChallengerState() = ChallengerState{2, 40, 99, 1.65f, 3};
        CAsyncSoundLoader& loader = GetStreamedSoundLoader();
        loader.state = CAsyncSoundLoader::kPlaying;
        loader.SetTarget(nullptr);
        GetStreamedSoundRequest().state = 2;

        ResetChallengerScene(c.choice);

        const ChallengerState& state = GetChallengerState();
        EXPECT_EQ(state.soundChoice, c.choice);
        EXPECT_EQ(state.frames, 0);
        EXPECT_EQ(state.seconds, 0.0f);
        EXPECT_EQ(state.phase, 1);
        EXPECT_EQ(state.phaseFrames, 0);
        EXPECT_EQ(LastPlayedSound(), c.sound) << "choice " << c.choice;
        EXPECT_EQ(GetStreamedSoundRequest().state, 0);
        EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
        EXPECT_EQ(loader.GetTarget(), &GetStreamedSoundRequest().buffer);
    }
    EXPECT_GE(GetStreamedSoundRequest().buffer.capacity(), StreamedSoundRequest::kBufferSize);
}

TEST_F(ChallengerTest, TimeIsUpOnTheHundredAndFiftyFirstTick)
{
    ResetChallengerScene(1);
    // Ticks 1 to 150 reach at most 2.5 seconds, which does not count as over; the tick after the
    // loop crosses the limit.
    for (int32_t tick = 1; tick <= 150; ++tick) {
        ChallengerSceneTick();
        ASSERT_FALSE(IsChallengerTimeUp()) << "tick " << tick;
    }
    ChallengerSceneTick();
    EXPECT_TRUE(IsChallengerTimeUp());  // 150 / 60 is exactly 2.5, which is not above it
    EXPECT_EQ(GetChallengerState().frames, 151);
    EXPECT_EQ(GetChallengerState().phaseFrames, 151);

    StopChallengerPhase();  // phase frames count only while the phase runs
    ChallengerSceneTick();
    EXPECT_EQ(GetChallengerState().phaseFrames, 0);
    EXPECT_EQ(GetChallengerState().frames, 152);
}

TEST_F(ChallengerTest, PhaseQuery)
{
    const struct {
        int32_t phase;
        bool answer;
        int32_t framesAfter;
    } cases[] = {{1, true, 6}, {2, false, 5}, {0, true, 5}, {3, true, 5}};
    // phaseFrames starts at 5 in each row, so a result of 6 shows that only phase 1 counts. Phase
    // 3 is not a defined phase and covers the default branch, which answers true like idle.
    for (const auto& c : cases) {
        GetChallengerState().phase = c.phase;
        GetChallengerState().phaseFrames = 5;
        EXPECT_EQ(QueryChallengerPhase(), c.answer) << "phase " << c.phase;
        EXPECT_EQ(GetChallengerState().phaseFrames, c.framesAfter) << "phase " << c.phase;
    }
}

TEST_F(ChallengerTest, RequestIsHandedOnOnlyToAnIdleOrReadyLoader)
{
    const struct {
        const char* name;
        int32_t request;
        int32_t loaderState;
        int32_t requestAfter;
        int32_t loaderAfter;  // after the step's poll
    } cases[] = {
        {"idle loader: nothing to play", 2, 0, 3, 5},
        {"ready, no file open: started, nothing to read", 2, 6, 3, 2},
        {"busy building", 2, 2, 2, 2},
        {"ended", 2, 5, 2, 5},
        {"no request: only the poll", 0, 0, 0, 0},
        {"already handed on", 3, 6, 3, 6},
    };
    CAsyncSoundLoader& loader = GetStreamedSoundLoader();
    for (const auto& c : cases) {
        // Reset clears what the previous row left before the row's state is written by hand.
        loader.Reset();
        loader.state = c.loaderState;
        GetStreamedSoundRequest().state = c.request;
        StepStreamedSoundRequest();
        EXPECT_EQ(GetStreamedSoundRequest().state, c.requestAfter) << c.name;
        // In the ready row the step sets the loader to reading and its poll moves on at once. The
        // loader's thread may advance the state again before this check, so only a lower bound is
        // certain.
        if (c.loaderAfter == 2) {
            EXPECT_GE(loader.state, 2) << c.name << ": the loader thread runs";
        } else {
            EXPECT_EQ(loader.state, c.loaderAfter) << c.name;
        }
        EXPECT_EQ(IsStreamedSoundBusy(), loader.IsActive()) << c.name;
        // Stops whatever this row started before the next row overwrites the state.
        loader.Cancel();
    }
}

TEST_F(ChallengerTest, BusyLoaderKeepsTheRequestUntilItIsIdle)
{
    CAsyncSoundLoader& loader = GetStreamedSoundLoader();
    // A loader that is creating can take nothing, so three steps leave the request at 2.
    // Cancelling makes it idle, and the next step then moves the request to 3 and the loader to
    // ended.
    loader.state = CAsyncSoundLoader::kCreating;
    GetStreamedSoundRequest().state = 2;
    for (int frame = 0; frame < 3; ++frame) {
        StepStreamedSoundRequest();
        ASSERT_EQ(GetStreamedSoundRequest().state, 2);
    }
    EXPECT_TRUE(IsStreamedSoundBusy());
    CancelStreamedSound();
    EXPECT_FALSE(IsStreamedSoundBusy());
    StepStreamedSoundRequest();
    EXPECT_EQ(GetStreamedSoundRequest().state, 3);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded);
}

TEST_F(ChallengerTest, ReleaseFreesTheBufferAndForgetsIt)
{
    ReleaseStreamedSoundRequest();
    // A capacity of 0, not just a size of 0, proves that the storage was given back.
    EXPECT_EQ(GetStreamedSoundRequest().buffer.capacity(), 0u);
    EXPECT_EQ(GetStreamedSoundLoader().GetTarget(), nullptr);
    EXPECT_EQ(GetStreamedSoundLoader().state, CAsyncSoundLoader::kIdle);
}
