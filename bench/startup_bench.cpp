// Start-up: the whole program started in the sample data folder until its first frame (it closes
// itself after that frame, so the time includes the shut-down), and the start-up steps that take
// the time: mounting the archives, and the window with its device. Run it with
// SDL_VIDEODRIVER=offscreen where no display is.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/budget.h"
#include "code/main/appconfig.h"
#include "code/main/devicebridge.h"
#include "code/main/mainwindow.h"
#include "host/app_process.h"
#include "host/events.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "tools/sampledata.h"

namespace fs = std::filesystem;

namespace {

// Measures start-up from outside, by running the built program as a child process, and from
// inside, by repeating the archive mounting and the window and device creation in this process.
// The child and the mounting use one sample data folder, built on first use after any leftover of
// an earlier run is deleted, and then shared for the life of the process.
const fs::path& SampleFolder()
{
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "zv-startup-bench";
        fs::remove_all(path);
        CSampleDataBuilder data(path.string());
        AddCoreSampleData(data);
        std::string problem;
        data.Finish(&problem);
        return path;
    }();
    return folder;
}

// ZV_BINARY_DIR wins when set. Otherwise two parent steps lead from the running executable to the
// build folder: /b/bench/x gives /b/zarvenhold.
fs::path ProgramPath()
{
    const char* binaryDir = std::getenv("ZV_BINARY_DIR");
    if (binaryDir != nullptr) {
        return fs::path(binaryDir) / "zarvenhold";
    }
    // The benchmark runs from <build>/bench.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zarvenhold";
}

void BM_ProgramFirstFrameAndExit(benchmark::State& state)
{
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) {
        state.SkipWithError("zarvenhold is not built");
        return;
    }
    host::ProcessOptions options;
    options.program = program.string();
    options.workingDirectory = SampleFolder().string();
    options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"XDG_RUNTIME_DIR", SampleFolder().string()},
                           {"ZV_EXIT_AFTER_FRAMES", "1"}};
    CBudgetClock clock;
    for (auto _ : state) {
        // Only the child's run lies between start and stop; the exit code is read afterwards, and
        // a failed run leaves without a budget report.
        clock.Start();
        const host::ProcessResult result = host::RunProcess(options);
        clock.Stop();
        if (result.exitCode != 0) {
            state.SkipWithError(("the program failed: " + result.standardError).c_str());
            return;
        }
    }
    clock.Report(state, kStartUpBudgetMs);
}
BENCHMARK(BM_ProgramFirstFrameAndExit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MountSampleArchives(benchmark::State& state)
{
    // MountDataArchives takes no folder, so the sample folder becomes the working directory. A
    // failed mount breaks out of the loop instead of returning, so that the unmount and the change
    // back below still happen.
    const fs::path previous = fs::current_path();
    fs::current_path(SampleFolder());
    for (auto _ : state) {
        // Unmounting first makes each pass mount afresh; its time counts too.
        UnmountDataArchives();
        std::string problem;
        if (!MountDataArchives(&problem)) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    UnmountDataArchives();
    fs::current_path(previous);
}
BENCHMARK(BM_MountSampleArchives)->Unit(benchmark::kMillisecond);

void BM_WindowAndDevice(benchmark::State& state)
{
    GetAppConfig().ResetToDefaults();
    for (auto _ : state) {
        host::ResetMessageQueue();
        if (InitInstance() == 0 || GfxCreateDirect3D() == 0 || InitGraphics(GetMainWindowHandle()) == 0) {
            state.SkipWithError("the window or the device could not be made");
            break;
        }
        // The graphics were set up on this window, so they go first. This teardown is inside the
        // timed loop and part of the figure.
        GfxShutdownDirect3D();
        host::DestroyMainWindow(GetMainWindowHandle());
        SetMainWindowHandle(nullptr);
    }
}
BENCHMARK(BM_WindowAndDevice)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
