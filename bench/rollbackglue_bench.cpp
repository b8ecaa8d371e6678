// A rollback as the online session makes it, through the session glue's snapshot: load the battle
// snapshot, then 8 or 15 times (15: the whole prediction window) a logic frame and a snapshot save,
// against the rollback budget. A two-peer session reads no saved frame's checksum, so the glue
// saves with the sum deferred until someone asks for it, as here.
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
[[gnu::noinline]] size_t RollbackOnce(std::span<const uint8_t> confirmed, std::vector<uint8_t>& block, int frames)
{
    LoadBattleSnapshot(1, confirmed);
    size_t written = 0;
    for (int f = 0; f < frames; ++f) {
        RunBattleFrame(1, 0, 0);
        // As the glue saves a two-peer session's frame: the checksum is not taken.
        CRollbackChecksum sum = CRollbackChecksum::Deferred(block.data());
        written += SaveBattleSnapshot(1, block, &sum);
    }
    return written;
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
    size_t written = 0;
    CBudgetClock clock;
    for (auto _ : state) {
        clock.Start();
        written += RollbackOnce(std::span(confirmed).first(confirmedSize), block, frames);
        clock.Stop();
    }
    benchmark::DoNotOptimize(written);
    clock.Report(state, kRollbackBudgetMs);
    // The size of one saved frame: every save writes this many bytes.
    state.counters["snapshot_bytes"] = double(confirmedSize);
}
BENCHMARK(BM_RollbackThroughTheGlue)->Args({300, 8})->Args({300, 15})->Unit(benchmark::kMillisecond);

}  // namespace
