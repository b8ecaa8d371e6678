#include "tools/sample_sound.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/sampledata.h"
#include "tools/soundwriter.h"

namespace {

// A short tone with a quick fade at both ends so it starts and stops without a click.
std::vector<float> Blip(uint16_t channels, uint32_t rate, double seconds, double hz, float amplitude)
{
    const uint32_t frames = uint32_t(rate * seconds);
    std::vector<float> samples = tools::Tone(channels, rate, frames, hz, amplitude);
    const uint32_t ramp = std::max<uint32_t>(1, rate / 200);
    for (uint32_t i = 0; i < frames; ++i) {
        const float edge = float(std::min({i, frames - 1 - i, ramp})) / float(ramp);
        for (uint16_t c = 0; c < channels; ++c) samples[size_t(i) * channels + c] *= edge;
    }
    return samples;
}

std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits, double seconds, double hz)
{
    return tools::WriteWav(channels, rate, bits, tools::FloatToPcm(Blip(channels, rate, seconds, hz, 0.4f), bits));
}

std::vector<uint8_t> Ogg(uint16_t channels, uint32_t rate, double seconds, double hz)
{
    return tools::EncodeOgg(channels, rate, Blip(channels, rate, seconds, hz, 0.4f));
}

// The system list: menu sounds in category 0 (a newer one replaces the one playing), the new
// challenger sounds, overlapping page sounds, ten system voices and an announcement that plays
// even while the attract demo is silent.
constexpr const char* kNormalSeList = R"(// System sounds: menus, the new challenger, system voices.
SeList_Table <- {
    Volume = 10000,
    TableNum = 1,
    Path = ["se/normal_se/", "se/normal_se/voice/"],
    Status = {
        [143] = { file = "menu_cancel", category = 0, prio = 0 },
        [150] = { file = "menu_move", category = 0, prio = 0 },
        [151] = { file = "menu_page", type = 1 },
        [153] = { file = "challenger_plain", nomute = 1 },
        [155] = { file = "challenger", nomute = 1 },
        [156] = { file = "menu_decide", category = 0, prio = 1 },
        [160] = { file = "menu_refuse", category = 0, prio = 0, check = 1 },
        [280] = { file = "announce", nomute = 1, volume = 8000 },
    }
};
// The system voices: one set per str_param (the chosen voice set), the default set without one.
for (local n = 251; n <= 260; n += 1) {
    SeList_Table.Status[n] <- { file = str_param + "sys_" + n, path = 1, volumetype = 1, category = 1, prio = 0 };
}
)";

}  // namespace

void AddSoundSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("se/normal_se_list.txt", kNormalSeList);
    data.AddLoose("se/normal_se/menu_cancel.wav", Wav(1, 22050, 16, 0.12, 330.0));
    data.AddLoose("se/normal_se/menu_move.wav", Wav(1, 11025, 8, 0.05, 880.0));
    data.AddLoose("se/normal_se/menu_page.wav", Wav(2, 44100, 16, 0.08, 660.0));
    data.AddLoose("se/normal_se/menu_decide.wav", Wav(2, 44100, 16, 0.15, 990.0));
    data.AddLoose("se/normal_se/menu_refuse.wav", Wav(2, 22050, 8, 0.2, 220.0));
    data.AddLoose("se/normal_se/announce.wav", Wav(1, 44100, 16, 0.4, 440.0));
    // Ogg Vorbis streams stored under ".wav": the content decides how they are read.
    data.AddLoose("se/normal_se/challenger.wav", Ogg(2, 44100, 1.2, 523.25));
    data.AddLoose("se/normal_se/challenger_plain.wav", Ogg(1, 22050, 0.8, 392.0));
    for (int n = 251; n <= 260; ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), "se/normal_se/voice/sys_%d.wav", n);
        data.AddLoose(name, Ogg(1, 32000, 0.3, 200.0 + 20.0 * (n - 250)));
    }
    data.AddLoose("se/normal_se/announce/system/Sys00_1000.wav", Wav(1, 44100, 16, 0.3, 600.0));
}
