// The battle frame's stage draw on the sample stage with the widest bloom ("bloom10_10") and the
// anti-aliasing pass: the CPU time of the draw call itself (queueing, state and pass set-up) and,
// as a counter, the time until the picture is on the back buffer (llvmpipe when headless).
#include "code/btlbg/stagedraw.h"
#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlbg/stagepost.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/fbxex/fbxexrender.h"
#include "host/gl_recording_device.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_pat.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample stage brought in on the current device, with bloom10_10 and anti-aliasing.
void PrepareStage()
{
    InitDefaultDrawList();
    InitEffectTechniqueTable();
    RegisterCharaTechniques();
    LoadFbxShader();
    LoadStageList();
    LoadStageFbxScene(1);
    LoadBattleStageResources();
    EnsureStageRenderTargets();
    SetBloomBlurRadius(10.0f);
    SetFxaaEnabled(true);
    CBtlCamera& camera = GetBattleCamera();
    camera.Reset();
    SetBattleCameraStageView();
    camera.RebuildMatrices();
}

void ReleaseStageAndDevice()
{
    ResetDrawList(nullptr);
    ReleaseStage();
    FreeStageList();
    ReleaseFbxShader();
    FreeEffectTechniques();
    ShutdownDefaultDrawList();
    EndFrameEffectTags();
    ShutdownDirect3D();
}

bool WriteSampleData(TempDataFolder& data)
{
    CSampleDataBuilder builder(data.path().string());
    AddStageSampleData(builder);
    AddPatSampleData(builder);
    std::string problem;
    return builder.Finish(&problem);
}

GraphicsDeviceSettings Settings()
{
    GraphicsDeviceSettings settings;
    settings.width = 1280;
    settings.height = 720;
    return settings;
}

// On the GL device: the draw call and flush, and the time until the picture is ready.
void BM_DrawBattleStage(benchmark::State& state)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    TempDataFolder data;
    if (!WriteSampleData(data) || !CreateDirect3D() || !InitGraphicsDevice(Settings())) {
        state.SkipWithError("no GL device or data");
        return;
    }
    PrepareStage();
    double cpu = 0.0, total = 0.0;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ResetDrawList(nullptr);
        DrawBattleStage();
        FlushDrawList(GetDefaultDrawList());
        const auto queued = std::chrono::steady_clock::now();
        uint32_t w = 0, h = 0;
        plx::ReadGlBackBuffer(GetD3DDevice(), pixels, w, h);  // waits for the picture
        const auto done = std::chrono::steady_clock::now();
        cpu += std::chrono::duration<double, std::milli>(queued - start).count();
        total += std::chrono::duration<double, std::milli>(done - start).count();
    }
    state.counters["draw_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["with_gpu_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    ReleaseStageAndDevice();
}
BENCHMARK(BM_DrawBattleStage)->Unit(benchmark::kMillisecond)->Iterations(20);

// On a device that only records the calls: the CPU side of the stage draw alone.
void BM_DrawBattleStageCpuSide(benchmark::State& state)
{
    TempDataFolder data;
    if (!WriteSampleData(data)) {
        state.SkipWithError("no data");
        return;
    }
    auto device = std::make_unique<plx::GfxRecordingDevice>(1280u, 720u);
    plx::GfxRecordingDevice* recorder = device.get();
    CreateDirect3D();
    AttachD3DDevice(std::move(device), Settings());
    PrepareStage();
    for (auto _ : state) {
        ResetDrawList(nullptr);
        DrawBattleStage();
        FlushDrawList(GetDefaultDrawList());
        EndFrameEffectTags();
        state.PauseTiming();
        recorder->ClearLog();
        state.ResumeTiming();
    }
    ReleaseStageAndDevice();
}
BENCHMARK(BM_DrawBattleStageCpuSide)->Unit(benchmark::kMicrosecond);

}  // namespace
