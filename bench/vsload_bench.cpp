// The versus screen in quick-load mode on the sample data: from the screen's entry until the
// battle's first frame (both fighters loaded by the three loader threads, the stage, the 30-frame
// fade), the game thread stepping the screen as the scene switch does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/budget.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/battle/battlescene.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sqfunccpp/battlescript.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_announce.h"
#include "tools/sample_battledata.h"
#include "tools/sample_battlescript.h"
#include "tools/sample_character.h"
#include "tools/sample_matchprep.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

void BM_VersusEntryToFirstBattleFrame(benchmark::State& state)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleDataSampleData(data);
    AddCharacterSampleData(data);
    AddBattleScriptSampleData(data);
    AddAnnounceSampleData(data);
    AddStageSampleData(data);
    AddMatchPrepSampleData(data);
    std::string problem;
    if (!data.Finish(&problem) || !LoadBtlCharaTable() || !LoadBattleScript()) {
        state.SkipWithError("the sample data does not load");
        return;
    }
    RegisterBattleConstants();
    ConnectProgramBattle();
    const int32_t sample = FindCharaByShortName("sample");
    double longestMs = 0;
    for (auto _ : state) {
        GetBtlStatus().battleMode = 2;
        GetPlayerSelect(0) = PLAYER_SELECT{0, 0, sample, 0, 0, -1, 0};
        GetPlayerSelect(1) = PLAYER_SELECT{1, 1, sample, 0, 1, -1, 0};
        CSceneControl::RequestVersusLoad(1, 0);
        while (GetSceneState().sceneId == kSceneVersusLoad) {
            const auto start = std::chrono::steady_clock::now();
            VsScreenFrame();
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (GetSceneState().sceneId != kSceneBattle) {
            state.SkipWithError("the versus screen did not lead to the battle");
            break;
        }
        BattleSceneProc();
        state.PauseTiming();
        ReleaseBattle(1, 0);
        GetSceneState() = SceneState{};
        state.ResumeTiming();
    }
    // "ms" is the longest frame of the screen: the loading runs on the loader threads, so no frame
    // may take longer than one 60 Hz frame, or the screen stutters while the battle loads.
    CBudgetClock::ReportFigure(state, longestMs, kFrameBudgetMs);
    TeardownVsScreen();
    GetBattleScriptHost().Destroy();
}
BENCHMARK(BM_VersusEntryToFirstBattleFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
