// Each battle world owns everything its frames read and write: two battles stepped in turn in one
// process reach, frame by frame, the very state images each reaches when stepped alone, without
// anything restored between the steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

using namespace battletest;

constexpr int kPairFrames = 240;

// A crowded battle; the variant sets the second fighter's place, the seed, the effect count and
// the gauge-gain switch, so the two battles of a pair differ in what they own.
struct PairBattle : SyntheticBattle {
    uint32_t keptId;

    explicit PairBattle(int variant) : keptId(data->id)
    {
        // The image names the data set by its process-wide id: each variant keeps one fixed id,
        // so a battle made later in the process writes the same image.
        data->id = 0x5A5A0100u + uint32_t(variant);
        world.random.Seed(1234 + 77 * variant);
        world.spGainDisabled = variant;
        P(1).posX = variant == 0 ? 20000 : -19990;
        for (int i = 0; i < 60 + 40 * variant; ++i) SpawnEffect(world, P(i % 2), data.get(), 4, false);
        world.charaList.Build();
        world.charaList.Compact();
    }
    ~PairBattle() { data->id = keptId; }

    std::vector<uint8_t> Step()
    {
        CBattleScope scope(world);
        RunBattleFrame(1, 1, 1);
        return imagetest::BattleOwnImage(world);
    }
};

std::vector<std::vector<uint8_t>> StepAlone(int variant)
{
    PairBattle b(variant);
    std::vector<std::vector<uint8_t>> images;
    for (int frame = 0; frame < kPairFrames; ++frame) images.push_back(b.Step());
    return images;
}

TEST(BattleWorldPair, TwoBattlesSteppedInTurnEqualEachSteppedAlone)
{
    const auto alone0 = StepAlone(0);
    const auto alone1 = StepAlone(1);
    ASSERT_NE(alone0.back(), alone1.back()) << "the two battles must differ to tell them apart";

    PairBattle first(0);
    PairBattle second(1);
    for (int frame = 0; frame < kPairFrames; ++frame) {
        // The second battle steps first on odd frames, so neither order is favoured.
        if (frame % 2) {
            ASSERT_EQ(second.Step(), alone1[size_t(frame)]) << "second battle, frame " << frame;
            ASSERT_EQ(first.Step(), alone0[size_t(frame)]) << "first battle, frame " << frame;
        } else {
            ASSERT_EQ(first.Step(), alone0[size_t(frame)]) << "first battle, frame " << frame;
            ASSERT_EQ(second.Step(), alone1[size_t(frame)]) << "second battle, frame " << frame;
        }
    }
}

// The current battle is the calling thread's: a worker that steps a battle of its own leaves the
// battle of the thread that started it alone, and a loader started on its starter's battle works
// on that one.
TEST(BattleWorldPair, EachThreadStepsTheBattleBoundToIt)
{
    const auto alone1 = StepAlone(1);
    PairBattle first(0);
    const std::vector<uint8_t> firstBefore = imagetest::BattleOwnImage(first.world);
    std::vector<std::vector<uint8_t>> workerImages;
    std::thread([&] {
        PairBattle second(1);
        for (int frame = 0; frame < kPairFrames; ++frame) workerImages.push_back(second.Step());
    }).join();
    EXPECT_EQ(workerImages, alone1);
    EXPECT_EQ(&Battle(), &first.world);
    EXPECT_EQ(imagetest::BattleOwnImage(first.world), firstBefore);

    CBattleWorld* loaderBattle = nullptr;
    std::thread(OnStartersBattle([&] { loaderBattle = CurrentBattle(); })).join();
    EXPECT_EQ(loaderBattle, &first.world);
}

TEST(BattleWorldPairDeathTest, AThreadWithNoBattleBoundBesideABattleOfItsOwnStops)
{
    if (!ContextChecksOn()) GTEST_SKIP() << "the check is on in debug builds and with ZV_CONTEXT_CHECKS=1";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CBattleWorld world;
            CBattleScope scope(world);
            std::thread([] { (void)Battle().g.SequencerState; }).join();
        },
        "no battle world \\(CBattleScope\\) bound");
}

} // namespace
