// The battle HUD's blocks a rollback saves and loads every frame: the cockpit, the round-state
// gauges and their judge, and both sides' message sets with the combo records.
#include <benchmark/benchmark.h>

#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/battlehud.h"

namespace {

using namespace battletest;

// Times a round trip: the HUD state goes through a byte stream and the combo records through a
// block of their own, and both are loaded back into the same battle. The ByteWriter is made anew
// in each iteration, so the growth of its storage is part of the figure.
void BM_BattleHudStateSaveLoad(benchmark::State& state)
{
    SyntheticBattle b;
    LoadBattleHud();
    // Gives each message set a posted text and a started notice, so the sets are not measured just
    // as they were loaded.
    for (BTL_HUD_MESSAGES& m : HudMessages()) {
        m.Post("COUNTER", 0);
        m.notice.Start(HIT_NOTICE::kCounter);
    }
    std::vector<uint8_t> combo(COMBO_MANAGER::kSnapshotSize);
    for (auto _ : state) {
        bytes::ByteWriter out;
        SaveBattleHudState(out, b.world);
        const size_t comboBytes = SaveComboDisplayState(combo);
        // The reader only views the writer's storage, so out must stay alive and unwritten until
        // the load is done.
        bytes::ByteReader in(out.data());
        benchmark::DoNotOptimize(LoadBattleHudState(in, b.world));
        benchmark::DoNotOptimize(LoadComboDisplayState(std::span<const uint8_t>(combo.data(), comboBytes)));
    }
}
BENCHMARK(BM_BattleHudStateSaveLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The argument picks what is timed: 0 loads the cockpit, 1 loads the kxt animations, and 2 saves
// the whole HUD state. The images for the two loads are saved once before the loop, so those cases
// carry no save cost.
void BM_BattleHudPieces(benchmark::State& state)
{
    battletest::SyntheticBattle b;
    LoadBattleHud();
    bytes::ByteWriter cockpit, kxt, anim;
    BattleHud(b.world).cockpit.SaveState(cockpit);
    SaveKxtState(kxt);
    BattleHud(b.world).kxtAnimes.SaveState(anim);
    const int piece = int(state.range(0));
    for (auto _ : state) {
        if (piece == 0) {
            bytes::ByteReader in(cockpit.data());
            benchmark::DoNotOptimize(BattleHud(b.world).cockpit.LoadState(in));
        } else if (piece == 1) {
            bytes::ByteReader in(anim.data());
            benchmark::DoNotOptimize(BattleHud(b.world).kxtAnimes.LoadState(in));
        } else {
            bytes::ByteWriter out;
            SaveBattleHudState(out, b.world);
        }
    }
    state.counters["bytes"] = double(cockpit.size() + kxt.size() + anim.size());
}
BENCHMARK(BM_BattleHudPieces)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
