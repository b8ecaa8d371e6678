// A crowded battle stepped 600 frames must produce, frame by frame, the very state images it
// produced when the checksums in btlframepin_fixture.h were recorded: speed work on the frame
// step may not move a single byte. One run keeps the two sides apart, the other stacks them so
// fighters and effects push each other every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlframepin_fixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

using namespace battletest;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

std::vector<uint64_t> StepCrowdedBattle(int32_t secondFighterX)
{
    // The pins were recorded in a fresh program: the input distribution (saved in the image) as
    // the program starts, whatever an earlier test left there.
    BattleInput().Reset();
    // The same for the records the image carries for owners outside the battle.
    imagetest::KeptOutsideRecords fresh;
    SyntheticBattle b;
    // The image names the data set by its process-wide id, which depends on how many sets the
    // process made before; the pinned images use one fixed id, put back before the set is freed.
    struct IdSwap {
        CJudraData& data;
        uint32_t kept;
        ~IdSwap() { data.id = kept; }
    } swap{*b.data, b.data->id};
    b.data->id = 0x5A5A0001u;
    b.P(1).posX = secondFighterX;
    for (int i = 0; i < 300; ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    b.world.charaList.Build();
    b.world.charaList.Compact();
    std::vector<uint64_t> sums;
    for (int frame = 0; frame < kFramePinFrames; ++frame) {
        RunBattleFrame(1, 1, 1);
        sums.push_back(Fnv1a(b.world.SaveState()));
    }
    return sums;
}

void ExpectPinned(const std::vector<uint64_t>& sums, const uint64_t* pinned, const char* name)
{
    // ZV_RECORD_FRAME_PIN=1 prints the table to record again (only ever on a commit whose
    // behaviour is known good).
    if (std::getenv("ZV_RECORD_FRAME_PIN")) {
        std::printf("// %s\n", name);
        for (size_t i = 0; i < sums.size(); ++i) std::printf("0x%016llxull,%s", (unsigned long long)sums[i], i % 4 == 3 ? "\n" : " ");
    }
    for (size_t i = 0; i < sums.size(); ++i) {
        ASSERT_EQ(sums[i], pinned[i]) << name << ": first differing state at frame " << i;
    }
}

} // namespace

TEST(BattleFramePin, CrowdedBattleStateBytesStayPinned)
{
    ExpectPinned(StepCrowdedBattle(20000), kFramePinApart, "apart");
    ExpectPinned(StepCrowdedBattle(-19990), kFramePinStacked, "stacked");
}
