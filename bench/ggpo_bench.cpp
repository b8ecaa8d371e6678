// The rollback kit's own cost per frame: a sync-test session of the small test game that rolls
// back and re-runs 8 frames every 8 frames. One iteration is 8 frames, one rollback included.
#include <benchmark/benchmark.h>

#include <random>

#include "librariesandsdks/ggpo/p2p.h"
#include "librariesandsdks/ggpo/testgame.h"

static void BM_KitEightFramesWithRollback(benchmark::State& state)
{
    KitTestGame game;
    GGPOSession* raw = nullptr;
    GGPOSessionCallbacks callbacks = game.Callbacks(&raw);
    SyncTestBackend session(&callbacks, "bench", 8, 2, KitTestGame::kInputSize);
    raw = &session;
    session.DoPoll(0);
    std::mt19937 random(1);
    for (auto _ : state) {
        RunSyncTestFrames(session, game, random, 8);
        if (game.checksums.size() > 100000) game.checksums.clear();
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()) * 8, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KitEightFramesWithRollback);
