// A rollback of 8 frames as the online session makes it, through the session glue's snapshot: load
// the battle snapshot, then 8 times a logic frame and a snapshot save with its checksum. The budget
// is a tenth of a 60 Hz frame (1.67 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/sceneproc/battleonline.h"
#include "network/rollback/rollbackglue.h"

namespace {

using namespace battletest;

void BM_RollbackThroughTheGlue(benchmark::State& state)
{
    SyntheticBattle b;
    for (int i = 0; i < int(state.range(0)); ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    b.world.charaList.Build();
    b.world.charaList.Compact();
    RunBattleFrame(1, 0, 0);
    std::vector<uint8_t> confirmed(kRollbackSnapshotBytes), block(kRollbackSnapshotBytes);
    const size_t confirmedSize = SaveBattleSnapshot(1, confirmed);
    LoadBattleSnapshot(1, std::span(confirmed).first(confirmedSize));  // makes the scratch world
    int32_t checksum = 0;
    for (auto _ : state) {
        LoadBattleSnapshot(1, std::span(confirmed).first(confirmedSize));
        for (int f = 0; f < 8; ++f) {
            RunBattleFrame(1, 0, 0);
            const size_t n = SaveBattleSnapshot(1, block);
            checksum ^= RollbackChecksum(std::span(block).first(n));
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["target_ms"] = 1.67;
}
BENCHMARK(BM_RollbackThroughTheGlue)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
