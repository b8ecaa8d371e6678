/*
 * Exercises the sound layer without a sound card: volume conversion, file kind detection, WAV
 * images loaded from memory, and streamed playback compared sample by sample with its source. The
 * playing tests open an offline device, whose mixer advances when Render is called. RenderStream
 * alternates those renders with waits for the stream's refill thread, which makes the threaded
 * refill repeatable. The tests build their own sources, by hand or through the soundfile helpers,
 * and write files to a TempDataFolder before opening them by relative name.
 */
#include "librariesandsdks/dxtools/sound/directsoundapp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/sound/oggfiles.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"

namespace {

TEST(DirectSoundVolume, LinearToAttenuationTable)
{
    // 5000 gives log10(0.5) x 3320 = -999.4, cut towards zero to -999. 1 would give -4 x 3320 =
    // -13,280 and is held at the floor of -10,000.
    const struct {
        int32_t linear;
        int32_t attenuation;
    } cases[] = {{0, -10000}, {-5, -10000}, {10000, 0}, {20000, 0}, {5000, -999},
                 {2500, -1998}, {1000, -3320}, {100, -6640}, {1, -10000}};
    for (const auto& c : cases) EXPECT_EQ(LinearToDirectSoundVolume(c.linear), c.attenuation) << c.linear;
}

TEST(DirectSoundKinds, ExtensionsAndDetection)
{
    std::string path = "Bgm/x";
    EXPECT_EQ(AppendSoundExtension(2, path), 1);
    EXPECT_EQ(path, "Bgm/x.ogg");
    // Kind 7 lies just past the last known kind, so the path must keep the extension from the
    // first call and not gain another.
    EXPECT_EQ(AppendSoundExtension(7, path), 0);
    EXPECT_EQ(path, "Bgm/x.ogg");
    const auto bytes = [](const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); };
    EXPECT_EQ(DetectSoundKind({}), -1);
    EXPECT_EQ(DetectSoundKind(bytes("OggS....")), 2);
    EXPECT_EQ(DetectSoundKind(bytes("RIFF....WAVEfmt ")), 1);
    EXPECT_EQ(DetectSoundKind(bytes("RIFF....WAVEdata")), 0);
    EXPECT_EQ(DetectSoundKind(bytes("RIFF....AVI fmt ")), 0);
    CDSoundDevice device;
    device.InitOffline();
    for (int kind : {3, 4, 5, 6, 0}) EXPECT_EQ(device.OpenSound("x", kind, 2.0f), nullptr) << kind;
}

// A WAV image written by hand from the layout: "RIFF", size, "WAVE", "fmt " chunk, "data" chunk.
std::vector<uint8_t> HandWav(uint16_t tag, uint16_t channels, uint16_t bits, uint16_t blockAlign,
                             const std::vector<uint8_t>& data, uint32_t claimedData, uint32_t fmtSize = 16)
{
    bytes::ByteWriter w;
    w.bytes("RIFF", 4);
    // The RIFF size counts everything after itself: 4 for "WAVE", 8 + fmtSize for the format chunk
    // and 8 + the data for the data chunk. With fmtSize 16 and 8 data bytes that is 44.
    w.u32le(uint32_t(20 + fmtSize + data.size()));
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32le(fmtSize);
    w.u16le(tag);
    w.u16le(channels);
    w.u32le(44100);
    w.u32le(44100u * blockAlign);
    w.u16le(blockAlign);
    w.u16le(bits);
    // The fields above fill 16 bytes and the 24 here bring the chunk to 40. Another fmtSize would
    // claim a length that is not written and misplace the data chunk.
    if (fmtSize >= 40) {
        const uint8_t extension[24] = {22, 0, bits, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        w.bytes(extension, sizeof(extension));
    }
    w.bytes("data", 4);
    // Passed apart from the real data length, so that a case can claim 4000 bytes and hold 8.
    w.u32le(claimedData);
    w.bytes(data);
    return w.take();
}

TEST(DirectSoundDevice, WaveImagesFromMemory)
{
    CDSoundDevice device;
    device.InitOffline();
    const std::vector<uint8_t> four = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t size;  // 0: refused
    } cases[] = {
        {"16-bit stereo", HandWav(1, 2, 16, 4, four, 8), 8},
        {"8-bit mono", HandWav(1, 1, 8, 1, four, 8), 8},
        {"24-bit extensible", HandWav(0xFFFE, 1, 24, 3, {1, 2, 3, 4, 5, 6}, 6, 40), 6},
        {"truncated data plays what it holds", HandWav(1, 2, 16, 4, four, 4000), 8},
        {"a part frame at the end is dropped", HandWav(1, 2, 16, 4, {1, 2, 3, 4, 5, 6}, 6), 4},
        {"float samples refused", HandWav(3, 1, 32, 4, four, 8), 0},
        {"extensible without its sub-format", HandWav(0xFFFE, 1, 16, 2, four, 8), 0},
        {"block align that does not match", HandWav(1, 2, 16, 2, four, 8), 0},
        {"12-bit samples", HandWav(1, 1, 12, 2, four, 8), 0},
        {"no samples", HandWav(1, 2, 16, 4, {}, 0), 0},
        {"not RIFF", std::vector<uint8_t>(44, 'x'), 0},
        {"cut in the header", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0}, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CDSoundBuffer> buffer = device.LoadWaveFromMemory(c.image);
        // A refused image gives a null buffer, counted here as size 0. Six bytes of 4-byte frames
        // count as 4, because only one whole frame fits.
        EXPECT_EQ(buffer ? buffer->GetSize() : 0u, c.size) << c.what;
        if (buffer) {
            EXPECT_EQ(buffer->GetVolume(), 0) << "a new buffer starts silent";
            EXPECT_EQ(buffer->GetAttenuation(), -10000);
        }
    }
    // Neither Init nor InitOffline has run on this device, so there is no mixer and even a valid
    // image yields no buffer.
    CDSoundDevice silent;
    EXPECT_EQ(silent.LoadWaveFromMemory(HandWav(1, 2, 16, 4, four, 8)), nullptr) << "no interface";
}

TEST(DirectSoundBuffer, OperationsWithoutABuffer)
{
    CDSoundBuffer empty;
    EXPECT_EQ(empty.Play(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.PlayFrom(0), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.Stop(), CO_E_NOTINITIALIZED);
    // A refused SetVolume must also leave the stored volume alone, hence the 10,000 read back
    // after asking for 5000.
    EXPECT_EQ(empty.SetVolume(5000), 0);
    EXPECT_EQ(empty.GetVolume(), 10000);
    EXPECT_EQ(empty.Rewind(), 1);
    EXPECT_EQ(empty.IsPlaying(), 0);
}

std::vector<int16_t> DecodeWhole(const std::vector<uint8_t>& ogg)
{
    COggFile file;
    EXPECT_EQ(file.OpenMemory(ogg), 1);
    // The 4096 spare bytes let a decode that runs too long show up in the sample count instead of
    // being cut off at the end of the buffer.
    std::vector<uint8_t> pcm(file.GetPcmBytes() + 4096);
    const uint32_t n = file.Decode(pcm.data(), uint32_t(pcm.size()), false);
    std::vector<int16_t> out(n / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes::LoadU16LE(&pcm[2 * i]));
    return out;
}

// Renders the mix in small blocks, letting the stream's thread refill between them as the sound
// card's pace would.
std::vector<int16_t> RenderStream(CDSoundDevice& device, CDSoundStreamBuffer& stream, size_t frames)
{
    std::vector<int16_t> out;
    // 441 frames are 10 ms at 44.1 kHz, half of the shortest segment rendered in these tests (882
    // frames), so one block cannot pass over a whole segment between two waits.
    constexpr size_t kBlock = 441;
    std::vector<int16_t> block(kBlock * 2);
    // Only whole blocks are rendered: a request for 30,000 frames gives 69 blocks, or 30,429
    // frames.
    for (size_t at = 0; at < frames; at += kBlock) {
        // Waiting first lets the refills triggered by the previous block finish; otherwise the
        // mixer could reach a segment that is not filled yet.
        EXPECT_TRUE(stream.WaitForRefills(2000));
        device.GetMixer()->Render(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(DirectSoundStream, LoopingOggEqualsTheWholeDecodeWithTheLoopSplice)
{
    TempDataFolder folder;
    // One second of stereo 44.1 kHz with a changing tone, looping back to 0.25 s.
    std::vector<float> samples = soundfile::Tone(2, 44100, 44100, 300.0, 0.4f);
    // The right channel is the left one inverted, so swapped channels or a splice off by one
    // sample show up as a mismatch.
    for (size_t i = 0; i < samples.size(); i += 2) samples[i + 1] *= -1.0f;
    const std::vector<uint8_t> ogg = soundfile::EncodeOgg(2, 44100, samples);
    folder.WriteBytes("Bgm/loop.ogg", ogg);
    const std::vector<int16_t> whole = DecodeWhole(ogg);
    ASSERT_EQ(whole.size(), 88200u);

    CDSoundDevice device;
    device.InitOffline();
    std::unique_ptr<CDSoundStreamBuffer> stream = device.OpenSound("Bgm/loop.ogg", 2, 0.1f);
    ASSERT_NE(stream, nullptr);
    // 0.1 s x 44,100 frames x 4 bytes = 17,640.
    EXPECT_EQ(stream->GetSegmentSize(), 17640u);
    stream->SetLoopStart(0.25);
    // A new buffer has volume 0. At 10,000 the attenuation is 0, which the exact comparison with
    // the decoded samples depends on.
    stream->SetVolume(10000);
    stream->PlayFrom(0);
    const std::vector<int16_t> heard = RenderStream(device, *stream, 44100 * 2);
    const size_t loopAt = 11025 * 2;  // 0.25 s of stereo samples
    for (size_t i = 0; i < heard.size(); ++i) {
        // After the 88,200 samples of the first pass, the expected index runs from 22,050 to the
        // end and round again, a period of 66,150. Output samples 88,200 and 154,350 are both
        // compared with source sample 22,050.
        const size_t source = i < whole.size() ? i : loopAt + (i - whole.size()) % (whole.size() - loopAt);
        ASSERT_EQ(heard[i], whole[source]) << "sample " << i;
    }
    EXPECT_TRUE(stream->IsPlaying());
}

TEST(DirectSoundStream, OneShotEndsInSilenceAndStops)
{
    TempDataFolder folder;
    const std::vector<float> samples = soundfile::Tone(1, 44100, 6000, 500.0, 0.5f);
    folder.WriteBytes("voice.wav", soundfile::WriteWav(1, 44100, 16, soundfile::FloatToPcm(samples, 16)));
    CDSoundDevice device;
    device.InitOffline();
    // Segments of 882 frames: the data ends inside the seventh segment filled.
    std::unique_ptr<CDSoundStreamBuffer> stream = device.OpenSound("voice.wav", -1, 0.02f);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetKind(), 1);
    // Has to be set before the source runs out: with the default of 1 it would wrap and never end.
    stream->sourceLoop = 0;
    stream->SetVolume(10000);
    stream->PlayFrom(0);
    const std::vector<int16_t> heard = RenderStream(device, *stream, 44100);
    const std::vector<uint8_t> pcm = soundfile::FloatToPcm(samples, 16);
    // The mono source is checked in the left channel, every second sample of the stereo mix.
    for (size_t i = 0; i < 6000; ++i) ASSERT_EQ(heard[2 * i], int16_t(bytes::LoadU16LE(&pcm[2 * i]))) << i;
    for (size_t i = 6000; i < heard.size() / 2; ++i) ASSERT_EQ(heard[2 * i], 0) << i;
    EXPECT_EQ(stream->GetSegmentSize(), 1764u);
    // 6000 frames at 882 a segment end inside the seventh, which starts at frame 5292. The eighth
    // is the first without data; in the ring of three its index is 7 mod 3 = 1, which begins at
    // byte 1764. The cursor enters it at frame 6174, well within the 44,100 rendered.
    EXPECT_EQ(stream->GetEndMark(), int32_t(stream->GetSegmentSize())) << "the eighth segment, number 1, is empty";
    EXPECT_FALSE(stream->IsPlaying()) << "stopped when the cursor entered the empty segment";
}

TEST(DirectSoundStream, StartAgainAndDestroyQuickly)
{
    TempDataFolder folder;
    folder.WriteBytes("m.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 22050, 200.0, 0.3f)));
    CDSoundDevice device;
    device.InitOffline();
    std::unique_ptr<CDSoundStreamBuffer> stream = device.OpenSound("m.ogg", 2, 2.0f);
    ASSERT_NE(stream, nullptr);
    stream->PlayFrom(0);
    RenderStream(device, *stream, 30000);
    stream->Stop();
    EXPECT_NE(stream->GetBuffer()->GetCurrentPosition(), 0u) << "a pause keeps the position";
    // Start prepares playback afresh without playing, so the position goes back to 0 although Stop
    // had kept it.
    EXPECT_EQ(stream->Start(0.0), 1);
    EXPECT_EQ(stream->GetBuffer()->GetCurrentPosition(), 0u);
    const auto before = std::chrono::steady_clock::now();
    // The destructor has to end the refill thread before it returns. The 100 ms limit, against
    // segments of 2 s, shows that it does not wait for the cursor to reach the next segment.
    stream.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
}

TEST(DirectSoundStream, BrokenAndTruncatedFiles)
{
    TempDataFolder folder;
    const std::vector<uint8_t> ogg = soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 22050, 200.0, 0.3f));
    folder.WriteBytes("cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(ogg.size() / 2)));
    folder.WriteBytes("junk.ogg", std::vector<uint8_t>(300, 'j'));
    folder.WriteBytes("head.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60));
    CDSoundDevice device;
    device.InitOffline();
    EXPECT_EQ(device.OpenSound("junk.ogg", 2, 0.1f), nullptr);
    EXPECT_EQ(device.OpenSound("head.ogg", 2, 0.1f), nullptr);
    EXPECT_EQ(device.OpenSound("missing.ogg", 2, 0.1f), nullptr);
    // The same junk with the kind left to detection: 300 bytes are enough to examine, but they
    // match no signature.
    EXPECT_EQ(device.OpenSound("junk.ogg", -1, 0.1f), nullptr);
    std::unique_ptr<CDSoundStreamBuffer> cut = device.OpenSound("cut.ogg", 2, 0.1f);
    if (cut) {  // a stream cut in half plays what it holds and ends
        cut->sourceLoop = 0;
        cut->PlayFrom(0);
        RenderStream(device, *cut, 44100 * 2);
        EXPECT_FALSE(cut->IsPlaying());
    }
    // A loop position past the end yields nothing: the fill ends in silence instead of spinning.
    COggFile file;
    ASSERT_EQ(file.OpenMemory(ogg), 1);
    file.SetLoopPosition(50.0);
    std::vector<uint8_t> pcm(200000);
    // One second of mono at 22,050 Hz is 44,100 bytes. The jump to 50 s then yields nothing, so
    // Decode returns short of the 200,000 asked for even with looping on.
    EXPECT_EQ(file.Decode(pcm.data(), uint32_t(pcm.size()), true), 44100u);
    EXPECT_EQ(pcm.back(), 0);
    EXPECT_EQ(file.OpenMemory(std::vector<uint8_t>{'R', 'I', 'F', 'F'}), 0);
}

}  // namespace
