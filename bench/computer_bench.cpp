// The computer opponent's decisions for two computer sides playing the sample com file in the
// battle VM, one battle input step per iteration.
#include <benchmark/benchmark.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/sqfunccpp/battlescript.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battlescript.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

void BM_TwoComputerSides(benchmark::State& state)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleScriptSampleData(data);
    std::string problem;
    if (!data.Finish(&problem) || !LoadBattleScript()) {
        state.SkipWithError("no sample data");
        return;
    }
    RegisterBattleConstants();
    SyntheticBattle b;
    for (int slot : {0, 1}) {
        b.P(slot).controlByte = 1;
        GetBtlCom(slot)->LoadComFile("./data/sample/sample_com_0.txt", "_com_bench");
    }
    SetupBtlComForRound();
    for (auto _ : state) {
        ReadAndDistributeInput();
    }
    ReleaseAllBtlCom();
    GetBattleScriptHost().Destroy();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoComputerSides)->Unit(benchmark::kMicrosecond);

}  // namespace
