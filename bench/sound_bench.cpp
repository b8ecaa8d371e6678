// Offline mixing: 32 overlapping duplicates, 16 single voices and a streamed Ogg, one second of
// output per iteration (real time is one second; the target is 50 times faster).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"

namespace {

void BM_MixOneSecond(benchmark::State& state)
{
    TempDataFolder folder;
    folder.WriteBytes("music.ogg", soundfile::EncodeOgg(2, 44100, soundfile::Tone(2, 44100, 44100 * 4, 220.0, 0.3f)));
    CDSoundDevice device;
    device.InitOffline();
    const auto effect = soundfile::WriteWav(2, 44100, 16, soundfile::FloatToPcm(soundfile::Tone(2, 44100, 44100, 440.0, 0.1f), 16));
    const auto voice = soundfile::WriteWav(1, 22050, 16, soundfile::FloatToPcm(soundfile::Tone(1, 22050, 22050, 300.0, 0.1f), 16));
    std::unique_ptr<CDSoundBuffer> source = device.LoadWaveFromMemory(effect);
    source->SetLoop(1);
    source->SetVolume(8000);
    for (int i = 0; i < CDSoundDevice::kDuplicateCount; ++i) device.PlayDuplicate(*source);
    std::vector<std::unique_ptr<CDSoundBuffer>> voices;
    for (int i = 0; i < 16; ++i) {
        voices.push_back(device.LoadWaveFromMemory(voice));
        voices.back()->SetLoop(1);
        voices.back()->SetVolume(6000);
        voices.back()->Play();
    }
    std::unique_ptr<CDSoundStreamBuffer> stream = device.OpenSound("music.ogg", 2, 2.0f);
    stream->SetVolume(10000);
    stream->PlayFrom(0);
    std::vector<int16_t> block(1024 * 2);
    for (auto _ : state) {
        for (int i = 0; i < 44100 / 1024; ++i) {
            device.GetMixer()->Render(block);
            benchmark::DoNotOptimize(block.data());
        }
        state.PauseTiming();
        stream->WaitForRefills(5000);  // the refill runs on its own thread, not in the mix
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
