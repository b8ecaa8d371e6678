/*
 * Builds complete sound-file images in memory. Tone makes interleaved float samples, FloatToPcm
 * packs them into little-endian integers and WriteWav puts the RIFF header in front; ToneWav
 * chains the three. EncodeOgg passes the same kind of samples to the Vorbis encoder and collects
 * the finished Ogg pages. No state is kept between calls.
 */
#include "librariesandsdks/dxtools/testing/soundwriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "base/bytestream.h"

namespace soundfile {

std::vector<uint8_t> WriteWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data)
{
    // Bytes in one frame: 2 channels of 16 bits give 2 * 16 / 8 = 4.
    const uint16_t blockAlign = uint16_t(channels * bits / 8);
    bytes::ByteWriter w;
    w.bytes("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data chunk's head make 36, plus the samples.
    w.u32le(uint32_t(36 + data.size()));
    w.bytes("WAVEfmt ", 8);
    w.u32le(16);
    w.u16le(1);
    w.u16le(channels);
    w.u32le(rate);
    w.u32le(rate * blockAlign);
    w.u16le(blockAlign);
    w.u16le(bits);
    w.bytes("data", 4);
    w.u32le(uint32_t(data.size()));
    std::vector<uint8_t> out = w.take();
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> FloatToPcm(const std::vector<float>& samples, uint16_t bits)
{
    std::vector<uint8_t> out;
    out.reserve(samples.size() * bits / 8);
    for (float s : samples) {
        const double v = std::clamp(double(s), -1.0, 1.0);
        if (bits == 8) {
            // 8-bit WAVE samples are unsigned around 128: -1.0 gives 0, 0.0 gives 128, and 1.0
            // gives 256, clamped to 255.
            out.push_back(uint8_t(std::clamp(std::lround(v * 128.0) + 128, 0L, 255L)));
            continue;
        }
        // For 16 bits full scale is 32768: -1.0 fits as -32768, while 1.0 has to be clamped to
        // 32767.
        const double full = std::ldexp(1.0, bits - 1);
        const int64_t q = std::clamp<int64_t>(std::llround(v * full), int64_t(-full), int64_t(full - 1));
        for (int b = 0; b < bits / 8; ++b) out.push_back(uint8_t(uint64_t(q) >> (8 * b)));
    }
    return out;
}

std::vector<uint8_t> EncodeOgg(uint16_t channels, uint32_t rate, const std::vector<float>& samples, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    std::vector<uint8_t> out;
    if (vorbis_encode_init_vbr(&info, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    auto writePage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    // The three header packets go first, and flushing them closes their page, so that the audio
    // begins on a page of its own.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    const size_t frames = samples.size() / channels;
    constexpr size_t kChunk = 1024;
    // Takes each block the encoder has ready through analysis and bitrate management, then queues
    // its packets; pageout hands over only pages that are full enough.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage(page);
            }
        }
    };
    for (size_t at = 0; at < frames; at += kChunk) {
        // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
        const size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (size_t i = 0; i < n; ++i) {
            for (uint16_t c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);
    // The info is cleared last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> Tone(uint16_t channels, uint32_t rate, uint32_t frames, double hz, float amplitude)
{
    std::vector<float> out(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * i / rate));
        for (uint16_t c = 0; c < channels; ++c) out[size_t(i) * channels + c] = v;
    }
    return out;
}

std::vector<uint8_t> ToneWav(double hz, double seconds, float amplitude)
{
    const uint32_t rate = 22050;
    // The frame count is cut to a whole number: 0.5 seconds give 11025 frames.
    return WriteWav(1, rate, 16, FloatToPcm(Tone(1, rate, uint32_t(rate * seconds), hz, amplitude), 16));
}

}  // namespace soundfile
