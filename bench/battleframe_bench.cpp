// One battle frame with two fighters and a few hundred effects, and the whole-battle state save
// and load a rollback or training slot makes every frame.
#include <benchmark/benchmark.h>

#include "bench/budget.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

using namespace battletest;

struct BenchBattle : SyntheticBattle {
    explicit BenchBattle(int effects)
    {
        for (int i = 0; i < effects; ++i) SpawnEffect(world, P(i % 2), data.get(), 4, false);
        world.charaList.Build();
        world.charaList.Compact();
    }
};

void BM_BattleFrame(benchmark::State& state)
{
    BenchBattle b(int(state.range(0)));
    for (auto _ : state) {
        RunBattleFrame(1, 1, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(300);

void BM_BattleStateSave(benchmark::State& state)
{
    BenchBattle b(int(state.range(0)));
    RunBattleFrame(1, 1, 1);
    // Into one fixed snapshot block, as a rollback session saves every frame.
    std::vector<uint8_t> block(kSnapshotBlockSize);
    size_t size = 0;
    for (auto _ : state) {
        size = b.world.SaveState(std::span<uint8_t>(block));
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_BattleStateSave)->Arg(300);

void BM_BattleStateLoad(benchmark::State& state)
{
    BenchBattle b(int(state.range(0)));
    RunBattleFrame(1, 1, 1);
    const std::vector<uint8_t> image = b.world.SaveState();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.world.LoadState(image));
    }
}
BENCHMARK(BM_BattleStateLoad)->Arg(300);

// A save into the snapshot block followed by the load of that block: the pair a rollback's
// restore point costs.
void BM_BattleStateSaveLoad(benchmark::State& state)
{
    BenchBattle b(int(state.range(0)));
    RunBattleFrame(1, 1, 1);
    std::vector<uint8_t> block(kSnapshotBlockSize);
    b.world.LoadState(b.world.SaveState());  // the first load makes the scratch world
    for (auto _ : state) {
        const size_t size = b.world.SaveState(std::span<uint8_t>(block));
        benchmark::DoNotOptimize(b.world.LoadState(std::span<const uint8_t>(block.data(), size)));
    }
}
BENCHMARK(BM_BattleStateSaveLoad)->Arg(0)->Arg(300);

// A rollback as online play makes it: load the confirmed frame, then step and save n frames again,
// against the budget of the whole re-simulation.
void BM_BattleRollback(benchmark::State& state)
{
    BenchBattle b(int(state.range(0)));
    const int frames = int(state.range(1));
    RunBattleFrame(1, 1, 1);
    const std::vector<uint8_t> confirmed = b.world.SaveState();
    std::vector<uint8_t> block(kSnapshotBlockSize);
    CBudgetClock clock;
    for (auto _ : state) {
        clock.Start();
        benchmark::DoNotOptimize(b.world.LoadState(confirmed));
        for (int n = 0; n < frames; ++n) {
            RunBattleFrame(1, 1, 1);
            benchmark::DoNotOptimize(b.world.SaveState(std::span<uint8_t>(block)));
        }
        clock.Stop();
    }
    clock.Report(state, kRollbackBudgetMs);
}
BENCHMARK(BM_BattleRollback)->Args({0, 8})->Args({0, 15})->Args({300, 8})->Args({300, 15})->Unit(benchmark::kMillisecond);

} // namespace
