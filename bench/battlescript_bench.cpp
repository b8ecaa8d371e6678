// One battle frame of two fighters whose moves run through the battle VM: every object's Update
// and FrameUpdate events call into the move table, which reads and writes its move through BMvTbl.
#include <benchmark/benchmark.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

using namespace battletest;

// One move whose Update reads the move name and, while that is still Mv_Neutral, writes nothing.
// Its FrameUpdate fetches the status and writes the move code on each call, so both kinds of
// access are exercised.
constexpr const char* kMoveTable =
    "Bench_MoveTable <- {\n"
    "  Mv_Neutral = {\n"
    "    function Init() { BMvTbl.SetPattern(0); }\n"
    "    function Update() { if (BMvTbl.GetMvName() != \"Mv_Neutral\") BMvTbl.SetMoveCode(1); }\n"
    "    function FrameUpdate() { local s = BMvTbl.GetMvStatus(); BMvTbl.SetMoveCodeEx(1, s.DataFrame); }\n"
    "  }\n"
    "};\n";

// Prepares the script file, the VM, its API and the move lists in that order, since each step uses
// the one before, then times whole battle frames.
void BM_ScriptedBattleFrame(benchmark::State& state)
{
    TempDataFolder folder;
    folder.Write("data/bench_mv.txt", kMoveTable);
    SyntheticBattle b;
    CSquirrel squirrel(2048);
    RegisterMoveTableScriptApi(squirrel.GetVM());
    CBtlMoveList lists[2];
    CBattleMoveScripts scripts;
    for (int i = 0; i < 2; ++i) {
        lists[i].Load(&squirrel, "data/bench_mv.txt", i == 0 ? "Bench_MoveTable" : "Bench_MoveTable2");
        scripts.SetMoveList(b.P(i).id, &lists[0]);
    }
    b.world.SetScriptHost(&scripts);
    // The moves are requested and applied before the loop, after the script host is set, so the
    // first timed frame does not include their start.
    for (int i = 0; i < 2; ++i) {
        CMvRequest r;
        r.name = "Mv_Neutral";
        b.P(i).pendingMove.AssignIfPriority(r, true);
        chara::ApplyMoveRequest(b.P(i), true);
    }
    for (auto _ : state) {
        RunBattleFrame(1, 1, 1);
    }
    // The scripts object is declared after the battle and so is destroyed before it; clearing the
    // host keeps the world from holding a pointer to a dead object.
    b.world.SetScriptHost(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptedBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
