#include "tools/sample_endscreens.h"

#include <string>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/sampledata.h"

namespace {

// The game over screen: it holds for five seconds unless a press ends it earlier.
constexpr const char* kGameOverScript = R"(// The game over screen.
SceneGameOverFunc <- {
    frame = 0,
    function Initialize() { ::SceneGameOverFunc.frame = 0; }
    function Update() { ::SceneGameOverFunc.frame++; }
    function Render() {}
    function GetSceneEnd() { return ::SceneGameOverFunc.frame >= 300 ? 1 : 0; }
    function Finalize() {}
};
)";

// The game clear screen: eight seconds, so the character's voice (on the 21st frame) is heard.
constexpr const char* kGameClearScript = R"(// The game clear screen.
SceneGameClearFunc <- {
    frame = 0,
    function Initialize() { ::SceneGameClearFunc.frame = 0; }
    function Update() { ::SceneGameClearFunc.frame++; }
    function Render() {}
    function GetSceneEnd() { return ::SceneGameClearFunc.frame >= 480 ? 1 : 0; }
    function Finalize() {}
};
)";

// The continue screen: the countdown starts half a second after the screen opens; the host sets the
// count from the side's timer. At 0 the count ends; a second and a half after the end, or after the
// player continued, the screen ends. After a continue the decision count runs up one a frame: the
// host fades to black over its first 32 frames and then starts the stage again.
constexpr const char* kContinueScript = R"(// The continue screen.
SceneContinueFunc <- {
    count = 10, frame = 0, countEnd = 0, done = 0, after = 0,
    function Initialize() {
        local t = ::SceneContinueFunc;
        t.count = 10; t.frame = 0; t.countEnd = 0; t.done = 0; t.after = 0;
    }
    function SetCount(n) { ::SceneContinueFunc.count = n; }
    function GetCount() { return ::SceneContinueFunc.count; }
    function IsCountStart() { return ::SceneContinueFunc.frame >= 30 ? 1 : 0; }
    function Update() {
        local t = ::SceneContinueFunc;
        t.frame++;
        if (t.countEnd != 0 || t.done != 0) t.after++;
        if (t.frame > 30 && t.count == 0 && t.done == 0 && t.countEnd == 0) t.countEnd = 1;
    }
    function GetCountEnd() { local t = ::SceneContinueFunc; return t.countEnd != 0 && t.after < 30 ? 1 : 0; }
    function SetCountEnd() { ::SceneContinueFunc.countEnd = 1; }
    function SetDoContinue() { ::SceneContinueFunc.done = 1; }
    function GetSceneEnd() { return ::SceneContinueFunc.after >= 90 ? 1 : 0; }
    function InitDecisionWind() { return 0; }
    function GetConDecisionCnt() { local t = ::SceneContinueFunc; return t.done != 0 ? t.after : 0; }
    function Render() {}
    function Finalize() {}
};
)";

// A short voice: a falling pair of tones.
std::vector<uint8_t> EndScreenVoice(double hz, double seconds)
{
    const uint32_t rate = 22050;
    const uint32_t half = uint32_t(rate * seconds / 2);
    std::vector<float> samples = soundfile::Tone(1, rate, half, hz, 0.35f);
    const std::vector<float> low = soundfile::Tone(1, rate, half, hz * 0.75, 0.35f);
    samples.insert(samples.end(), low.begin(), low.end());
    return soundfile::WriteWav(1, rate, 16, soundfile::FloatToPcm(samples, 16));
}

}  // namespace

void AddEndScreenSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/Continue/gameover.txt", kGameOverScript);
    data.AddLooseText("grpdat/Continue/gameclear.txt", kGameClearScript);
    data.AddLooseText("grpdat/Continue/continue.txt", kContinueScript);
    // The sample character's voices: continue screen start, continue and time-out; the clear.
    const std::string folder = "se/continue_se/sample/sample_00_";
    data.AddLoose(folder + "4100.wav", EndScreenVoice(330.0, 0.5));
    data.AddLoose(folder + "4101.wav", EndScreenVoice(440.0, 0.5));
    data.AddLoose(folder + "4102.wav", EndScreenVoice(220.0, 0.8));
    data.AddLoose("se/ending_se/sample/sample_00_4200.wav", EndScreenVoice(523.3, 0.8));
}
