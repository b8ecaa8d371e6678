#include "tools/sample_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <numbers>
#include <string>
#include <utility>

#include "host/movie_player.h"
#include "tools/sampledata.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"

namespace {

// A short tone with a quick fade at both ends so it starts and stops without a click.
std::vector<float> Blip(uint16_t channels, uint32_t rate, double seconds, double hz, float amplitude)
{
    const uint32_t frames = uint32_t(rate * seconds);
    std::vector<float> samples = soundfile::Tone(channels, rate, frames, hz, amplitude);
    const uint32_t ramp = std::max<uint32_t>(1, rate / 200);
    for (uint32_t i = 0; i < frames; ++i) {
        const float edge = float(std::min({i, frames - 1 - i, ramp})) / float(ramp);
        for (uint16_t c = 0; c < channels; ++c) samples[size_t(i) * channels + c] *= edge;
    }
    return samples;
}

std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits, double seconds, double hz)
{
    return soundfile::WriteWav(channels, rate, bits, soundfile::FloatToPcm(Blip(channels, rate, seconds, hz, 0.4f), bits));
}

std::vector<uint8_t> Ogg(uint16_t channels, uint32_t rate, double seconds, double hz)
{
    return soundfile::EncodeOgg(channels, rate, Blip(channels, rate, seconds, hz, 0.4f));
}

// The system list: menu sounds in category 0 (a newer one replaces the one playing), the new
// challenger sounds, overlapping page sounds, the sample fighter's swing (40), ten system voices
// and an announcement that plays even while the attract demo is silent.
constexpr const char* kNormalSeList = R"(// System sounds: menus, the new challenger, system voices.
SeList_Table <- {
    Volume = 10000,
    TableNum = 1,
    Path = ["se/normal_se/", "se/normal_se/voice/"],
    Status = {
        [2] = { file = "menu_decide", category = 0, prio = 0 },
        [6] = { file = "menu_sample" },
        [40] = { file = "swing" },
        [143] = { file = "menu_cancel", category = 0, prio = 0 },
        [150] = { file = "menu_move", category = 0, prio = 0 },
        [151] = { file = "menu_page", type = 1 },
        [152] = { file = "menu_tick", category = 0, prio = 0 },
        [153] = { file = "challenger_plain", nomute = 1 },
        [155] = { file = "challenger", nomute = 1 },
        [156] = { file = "menu_decide", category = 0, prio = 1 },
        [160] = { file = "menu_refuse", category = 0, prio = 0, check = 1 },
        [168] = { file = "menu_start", category = 0, prio = 1 },
        [280] = { file = "announce", nomute = 1, volume = 8000 },
        [96] = { file = "lesson_clear" },
        [97] = { file = "lesson_fail" },
    }
};
// The system voices: the chosen voice set's folder (str_param), the default set without one.
local voiceSet = "";
if (str_param != "") voiceSet = str_param + "/";
for (local n = 251; n <= 260; n += 1) {
    SeList_Table.Status[n] <- { file = voiceSet + "sys_" + n, path = 1, volumetype = 1, category = 1, prio = 0 };
}
// The battle's calls: round voices 77-86, FIGHT 89 and 164, the finish voices (KO 90, double KO
// 91, KO at match point 93, time up 95), the draw 94, the sample character's name 100, the opening
// 162 and the round call's second voice 163.
for (local n = 77; n <= 86; n += 1) {
    SeList_Table.Status[n] <- { file = "call_" + n, path = 1, volumetype = 1 };
}
for (local n = 89; n <= 95; n += 1) {
    if (n != 92) SeList_Table.Status[n] <- { file = "call_" + n, path = 1, volumetype = 1 };
}
SeList_Table.Status[100] <- { file = "call_100", path = 1, volumetype = 1 };
for (local n = 162; n <= 164; n += 1) {
    SeList_Table.Status[n] <- { file = "call_" + n, path = 1, volumetype = 1 };
}
)";

// A short melody: one note per quarter second over a soft drone, so a loop splice can be heard.
std::vector<float> Melody(uint32_t rate, double seconds, const std::vector<double>& notes)
{
    const uint32_t frames = uint32_t(rate * seconds);
    const uint32_t noteFrames = rate / 4;
    std::vector<float> out(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double hz = notes[(i / noteFrames) % notes.size()];
        const double t = double(i) / rate;
        const double envelope = 1.0 - double(i % noteFrames) / noteFrames * 0.6;
        const double note = 0.25 * envelope * std::sin(2.0 * std::numbers::pi * hz * t);
        const double drone = 0.08 * std::sin(2.0 * std::numbers::pi * 110.0 * t);
        out[2 * size_t(i)] = float(note + drone);
        out[2 * size_t(i) + 1] = float(0.8 * note + drone);
    }
    return out;
}

// The BGM tables: the title music loops back to its second bar; the menu music serves the menus
// (40) and the replay viewer (41); two short one-shot jingles; a talk
// music found only in the talk folder's table.
constexpr const char* kBgmTable = "// Music of the BGM folder\r\n"
                                  "[BGM_001]\r\nFile = title_theme\r\nIsLoop = 1\r\nLoopPos = 2.0\r\nVolume = 9000\r\n"
                                  "[BGM_040]\r\nFile = menu_theme\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n"
                                  "[BGM_041]\r\nFile = menu_theme\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n"
                                  "[BGM_042]\r\nFile = menu_theme\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n"
                                  "[BGM_082]\r\nFile = jingle_win\r\nIsLoop = 0\r\n"
                                  "[BGM_083]\r\nFile = jingle_lose\r\nIsLoop = 0\r\nnorecording = 1\r\n"
                                  "[BGM_084]\r\nFile = versus_theme\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n"
                                  "[BGM_098]\r\nFile = win_demo\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n";
constexpr const char* kTalkBgmTable = "// Music of the talk scenes\r\n"
                                      "[BGM_120]\r\nFile = talk_calm\r\nIsLoop = 1\r\nLoopPos = 0.0\r\n";

void AddMusicSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("Bgm/bgm.txt", kBgmTable);
    data.AddLooseText("BattleRes/talk/st_bgm/bgm.txt", kTalkBgmTable);
    data.AddLoose("Bgm/title_theme.ogg",
                  soundfile::EncodeOgg(2, 44100, Melody(44100, 8.0, {261.6, 329.6, 392.0, 523.3, 392.0, 329.6, 293.7, 246.9})));
    data.AddLoose("Bgm/menu_theme.ogg", soundfile::EncodeOgg(2, 44100, Melody(44100, 6.0, {293.7, 349.2, 440.0, 349.2})));
    data.AddLoose("Bgm/jingle_win.ogg", soundfile::EncodeOgg(2, 44100, Melody(44100, 1.5, {392.0, 493.9, 587.3, 784.0})));
    data.AddLoose("Bgm/versus_theme.ogg", soundfile::EncodeOgg(2, 32000, Melody(32000, 3.0, {196.0, 233.1, 293.7, 233.1})));
    data.AddLoose("Bgm/jingle_lose.ogg", soundfile::EncodeOgg(2, 22050, Melody(22050, 1.5, {392.0, 349.2, 311.1, 261.6})));
    data.AddLoose("BattleRes/talk/st_bgm/talk_calm.ogg", soundfile::EncodeOgg(2, 32000, Melody(32000, 4.0, {220.0, 261.6})));
    // Voices played through the asynchronous loader: one Ogg, one present only as ".wav".
    data.AddLoose("voice/win_p1.ogg", Ogg(1, 22050, 0.6, 300.0));
    data.AddLoose("voice/win_p2.wav", Wav(1, 22050, 16, 0.6, 360.0));
}

// The opening movie: a few seconds of changing colour fields with a tone, WMV2 and WMA2 in ASF.
void AddMovieSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("Movie/appmovie.txt",
                      "// Application movies\r\n[data]\r\ndatamax = 1\r\n[data_00]\r\nFile = Movie/opening\r\nVolume = 10000\r\n");
    const std::filesystem::path temporary =
        std::filesystem::temp_directory_path() / ("zv_opening_" + std::to_string(std::random_device{}()) + ".wmv");
    std::string error;
    if (!host::WriteSampleMovie(temporary.string(), 640, 360, 3.0, &error)) {
        std::fprintf(stderr, "sample movie not written: %s\n", error.c_str());
        return;
    }
    std::ifstream in(temporary, std::ios::binary);
    data.AddLoose("Movie/opening.wmv", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    in.close();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

}  // namespace

void AddSoundSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("se/normal_se_list.txt", kNormalSeList);
    data.AddLoose("se/normal_se/menu_cancel.wav", Wav(1, 22050, 16, 0.12, 330.0));
    data.AddLoose("se/normal_se/menu_move.wav", Wav(1, 11025, 8, 0.05, 880.0));
    data.AddLoose("se/normal_se/menu_page.wav", Wav(2, 44100, 16, 0.08, 660.0));
    data.AddLoose("se/normal_se/menu_tick.wav", Wav(1, 22050, 16, 0.04, 1320.0));
    data.AddLoose("se/normal_se/menu_decide.wav", Wav(2, 44100, 16, 0.15, 990.0));
    data.AddLoose("se/normal_se/menu_refuse.wav", Wav(2, 22050, 8, 0.2, 220.0));
    data.AddLoose("se/normal_se/menu_start.wav", Wav(2, 44100, 16, 0.3, 1174.7));
    data.AddLoose("se/normal_se/menu_sample.wav", Wav(1, 22050, 16, 0.25, 523.3));
    data.AddLoose("se/normal_se/announce.wav", Wav(1, 44100, 16, 0.4, 440.0));
    // The sample fighter's punch: a short high swish.
    data.AddLoose("se/normal_se/swing.wav", Wav(1, 22050, 16, 0.08, 1760.0));
    // A lesson cleared (rising) and failed (low).
    data.AddLoose("se/normal_se/lesson_clear.wav", Wav(1, 22050, 16, 0.3, 784.0));
    data.AddLoose("se/normal_se/lesson_fail.wav", Wav(1, 22050, 16, 0.3, 165.0));
    // The battle calls' voices: one short tone each, pitched by number.
    for (int n : {77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 89, 90, 91, 93, 94, 95, 100, 162, 163, 164})
        data.AddLoose("se/normal_se/voice/call_" + std::to_string(n) + ".wav", Wav(1, 22050, 16, 0.3, 200.0 + 4.0 * n));
    // Ogg Vorbis streams stored under ".wav": the content decides how they are read.
    data.AddLoose("se/normal_se/challenger.wav", Ogg(2, 44100, 1.2, 523.25));
    data.AddLoose("se/normal_se/challenger_plain.wav", Ogg(1, 22050, 0.8, 392.0));
    // The default system voices, and a set for each menu character's voice folder, pitched apart
    // so that the set in use can be heard.
    const std::pair<const char*, double> voiceSets[] = {{"", 200.0}, {"sample/", 260.0}, {"chr100/", 320.0}};
    for (const auto& [folder, pitch] : voiceSets) {
        for (int n = 251; n <= 260; ++n) {
            char name[96];
            std::snprintf(name, sizeof(name), "se/normal_se/voice/%ssys_%d.wav", folder, n);
            data.AddLoose(name, Ogg(1, 32000, 0.3, pitch + 20.0 * (n - 250)));
        }
    }
    data.AddLoose("se/normal_se/announce/system/Sys00_1000.wav", Wav(1, 44100, 16, 0.3, 600.0));
    AddMusicSampleData(data);
    AddMovieSampleData(data);
}
