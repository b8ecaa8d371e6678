// A 1280 x 720 movie frame reaching the drawn texture: the copy and upload that the game thread
// makes once per new movie frame (target: under 2 ms). Decoding runs on the movie's own thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "code/sceneproc/system/appmovie.h"
#include "host/movie_player.h"
#include "librariesandsdks/dxtools/sound/dshowtool.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

void BM_MovieFrameUpload(benchmark::State& state)
{
    GlGraphics gl(1280, 720);
    TempDataFolder folder;
    folder.Write("Movie/appmovie.txt", "[data]\r\ndatamax = 1\r\n[data_00]\r\nFile = Movie/big\r\n");
    std::string error;
    if (!gl.ok() || !host::WriteSampleMovie(folder.host_path("Movie/big.wmv"), 1280, 720, 2.0, &error)) {
        state.SkipWithError("no GL device or movie");
        return;
    }
    LoadAppMovieTable();
    SelectAppMovie(0);
    UpdateAppMovieVolume();
    CDxDShowMovie* player = GetMoviePlayer();
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        player->lastFrame = -1;  // every round copies a frame
        player->SeekTo(0.5, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the decode thread delivers it
        state.ResumeTiming();
        copied += UpdateAppMovieFrame();
    }
    state.counters["copied"] = copied;
    FreeAppMovieManager();
}
BENCHMARK(BM_MovieFrameUpload)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
