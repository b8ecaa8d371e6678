// Writers of sound files for tests and the sample data: RIFF WAVE images of integer PCM, Ogg
// Vorbis streams encoded from float samples, and generated tones.
#pragma once

#include <cstdint>
#include <vector>

namespace soundfile {

// A RIFF WAVE image: a 16-byte PCM "fmt " chunk and the data chunk as given.
std::vector<uint8_t> WriteWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data);
// Interleaved float samples (-1..1) as integer PCM of 8, 16, 24 or 32 bits.
std::vector<uint8_t> FloatToPcm(const std::vector<float>& samples, uint16_t bits);
// Interleaved float samples encoded as Ogg Vorbis (variable bit rate at the given quality 0..1).
std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<float>& samples,
                               float quality = 0.4f);
// A sine tone of `frames` frames, the same on every channel, starting at phase 0.
std::vector<float> Tone(uint16_t channels, uint32_t rate, uint32_t frames, double hz, float amplitude);
// A mono 16-bit WAVE image at 22050 Hz of a sine tone lasting `seconds`.
std::vector<uint8_t> ToneWav(double hz, double seconds, float amplitude);

}  // namespace soundfile
