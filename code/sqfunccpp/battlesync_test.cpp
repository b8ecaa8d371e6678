// The sync test: a scripted match of the two sample fighters through the real script VM, where
// every frame is played twice (save, step, load, step again) and both results must be the same
// bytes; and two runs of the match give the same per-frame state checksums. Scripts that keep
// battle state outside the battle (in VM globals) fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/effects/btllineprim.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/charastatus.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

constexpr int kSyncFrames = 3000;

uint64_t Fnv1a(std::span<const uint8_t> bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

struct SyncRun {
    std::vector<uint64_t> checksums;
    int mismatches = 0;
    int punchFrames = 0;
    int32_t healthTaken = 0;
    int particles = 0;
    size_t trailSamples = 0;
};

// One scripted match: the fighters stand close and punch by turns; a trail, an aura and a ribbon
// run on the way, as the sample moves' scripts would start them.
// The image names a data set by its process-wide id: both runs use one loaded set.
SyncRun PlayScriptedMatch(const CJudraData* sample)
{
    SyncRun run;
    SyntheticBattle b;
    // The combo display and the input distribution are the program's: each run starts them afresh,
    // as a new battle would find them.
    ResetComboDisplay();
    BattleInput().Reset();
    SetupFighter(b.world, 0, sample, 0, -2500);
    SetupFighter(b.world, 1, sample, 1, 2500);
    b.world.CommonEffectPlayer().patternTable = sample;
    EXPECT_TRUE(LoadBattleScript());
    RegisterBattleConstants();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(BuildPlayerMoveList(b.P(i), "./data/sample/sample_mv.txt", "sample"));
        EXPECT_EQ(LoadPlayerCharaStatus(b.P(i), "./data/sample/sample_status.txt"), 1);
        CMvRequest r;
        r.name = "Mv_Neutral";
        b.P(i).pendingMove.AssignIfPriority(r, true);
        chara::ApplyMoveRequest(b.P(i), true);
    }
    b.world.charaList.Build();
    b.world.charaList.Compact();

    std::vector<uint8_t> before(kSnapshotBlockSize), after(kSnapshotBlockSize), again(kSnapshotBlockSize);
    for (int frame = 0; frame < kSyncFrames; ++frame) {
        // The scripted pads: a punch every 23 frames, the sides taking turns.
        if (frame % 23 == 0) {
            CMvRequest punch;
            punch.name = "Mv_Punch";
            b.P((frame / 23) % 2).pendingMove.AssignIfPriority(punch, true);
        }
        if (frame == 100) SetPlayerAfterImage(b.P(0), 1, 20, 3, 1, int32_t(0xC080FFFFu));
        if (frame == 200) {
            AURA_SETTINGS aura;
            aura.type = 1;
            aura.time = 600;
            SetPlayerAura(b.P(1), aura);
        }
        if (frame == 300) SetLinePrim(b.P(0), LINE_PRIM_SETTINGS{});
        if (frame == 1500) ClearPlayerAfterImageEx(b.P(0), 1);

        const size_t n = b.world.SaveState(before);
        EXPECT_NE(n, 0u);
        RunBattleFrame(1, 0, 0);
        const size_t m = b.world.SaveState(after);
        if (!b.world.LoadState(std::span<const uint8_t>(before.data(), n))) {
            ADD_FAILURE() << "frame " << frame << ": the battle's own image was refused";
            break;
        }
        RunBattleFrame(1, 0, 0);
        const size_t k = b.world.SaveState(again);
        if (k != m || !std::equal(after.begin(), after.begin() + long(m), again.begin())) {
            if (run.mismatches++ == 0) ADD_FAILURE() << "first mismatch at frame " << frame;
        }
        // Across runs the battle's own records are compared: the replay the battle records grows
        // from run to run.
        const std::vector<uint8_t> own = imagetest::BattleOwnImage(b.world);
        run.checksums.push_back(Fnv1a(std::span<const uint8_t>(own)));
        for (int i = 0; i < 2; ++i) run.punchFrames += b.P(i).currentMove.name == "Mv_Punch" ? 1 : 0;
        run.particles = std::max(run.particles, b.world.effectList.count);
        run.trailSamples = std::max(run.trailSamples, b.P(0).afterImage.samples.size());
    }
    run.healthTaken = 2 * 10000 - b.P(0).health - b.P(1).health;
    return run;
}

} // namespace

TEST(BattleSync, ScriptedMatchReplaysEveryFrameAndRepeats)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    AddCharacterSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    CJudraDataPtr sample(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", sample.get(), kJudraModeSeparate));
    const SyncRun first = PlayScriptedMatch(sample.get());
    GetBattleScriptHost().Destroy();
    const SyncRun second = PlayScriptedMatch(sample.get());
    GetBattleScriptHost().Destroy();
    EXPECT_EQ(first.mismatches, 0);
    EXPECT_EQ(second.mismatches, 0);
    ASSERT_EQ(first.checksums.size(), size_t(kSyncFrames));
    EXPECT_EQ(first.checksums, second.checksums);
    // The match did something worth comparing: punches through the move scripts that land and
    // stagger the other side (whose punch the stagger cuts short), a trail and the aura's particles.
    EXPECT_GT(first.punchFrames, 900);
    EXPECT_GT(first.healthTaken, 0);
    EXPECT_GT(first.trailSamples, 3u);
    EXPECT_GT(first.particles, 0);
}
