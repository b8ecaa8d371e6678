// A rollback as the online session makes it, through the session glue's snapshot: load the battle
// snapshot, then 8 or 15 times (15: the whole prediction window) a logic frame and a snapshot save
// with its checksum taken as it is written, against the rollback budget.
#include <benchmark/benchmark.h>

#include <span>
#include <vector>

#include "bench/budget.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/sceneproc/battle/battleonline.h"
#include "network/rollback/rollbackglue.h"

namespace {

using namespace battletest;

// One timed rollback: a function of its own (never inlined), so that an instruction profiler can
// collect exactly this part (e.g. callgrind's --toggle-collect=*RollbackOnce*).
[[gnu::noinline]] int32_t RollbackOnce(std::span<const uint8_t> confirmed, std::vector<uint8_t>& block, int frames)
{
    LoadBattleSnapshot(1, confirmed);
    int32_t checksum = 0;
    for (int f = 0; f < frames; ++f) {
        RunBattleFrame(1, 0, 0);
        // As the glue saves a frame: the checksum is taken while the snapshot is written.
        CRollbackChecksum sum(block.data());
        const size_t n = SaveBattleSnapshot(1, block, &sum);
        checksum ^= sum.Finish(block.data() + n);
    }
    return checksum;
}

void BM_RollbackThroughTheGlue(benchmark::State& state)
{
    SyntheticBattle b;
    // A versus battle, as an online match sets it up.
    b.world.status.battleMode = 1;
    for (int i = 0; i < int(state.range(0)); ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    b.world.charaList.Build();
    b.world.charaList.Compact();
    RunBattleFrame(1, 0, 0);
    std::vector<uint8_t> confirmed(kRollbackSnapshotBytes), block(kRollbackSnapshotBytes);
    const size_t confirmedSize = SaveBattleSnapshot(1, confirmed);
    LoadBattleSnapshot(1, std::span(confirmed).first(confirmedSize));  // makes the scratch world
    const int frames = int(state.range(1));
    int32_t checksum = 0;
    CBudgetClock clock;
    for (auto _ : state) {
        clock.Start();
        checksum ^= RollbackOnce(std::span(confirmed).first(confirmedSize), block, frames);
        clock.Stop();
    }
    benchmark::DoNotOptimize(checksum);
    clock.Report(state, kRollbackBudgetMs);
    // The size of one saved frame: every save writes and checksums this many bytes.
    state.counters["snapshot_bytes"] = double(confirmedSize);
}
BENCHMARK(BM_RollbackThroughTheGlue)->Args({300, 8})->Args({300, 15})->Unit(benchmark::kMillisecond);

}  // namespace
