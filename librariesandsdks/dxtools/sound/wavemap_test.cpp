/*
 * Checks the WAVE view through real files in a temporary folder: looping and one-shot reads, a
 * wave stored inside an archive, and damaged input. Wave builds a file image around given samples
 * and Ramp supplies samples whose values reveal their position, so a wrong offset shows up as a
 * wrong byte. The archive cases write or register an index first, since Open consults the archives
 * before loose files.
 */
#include "librariesandsdks/dxtools/sound/wavemap.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/archivefixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// A RIFF WAVE file written by hand: "RIFF", size, "WAVE", a 16-byte "fmt " chunk, "data".
std::vector<uint8_t> Wave(const std::vector<uint8_t>& samples, uint32_t claimedSize)
{
    bytes::ByteWriter w;
    w.bytes("RIFF", 4);
    // The bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header,
    // then the samples.
    w.u32le(uint32_t(36 + samples.size()));
    w.bytes("WAVEfmt ", 8);
    w.u32le(16);
    w.u16le(1);      // PCM
    w.u16le(2);      // channels
    w.u32le(44100);  // samples per second
    w.u32le(176400); // bytes per second
    w.u16le(4);      // block align
    w.u16le(16);     // bits
    w.bytes("data", 4);
    w.u32le(claimedSize);
    w.bytes(samples);
    return w.take();
}

std::vector<uint8_t> Ramp(size_t n)
{
    // Values run 1, 2, ... 255, 0, 1 and so on, since a byte wraps; the first sample is 1 and so
    // differs from silence.
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(1));
    return v;
}

TEST(WaveMapTest, LoopingAndNonLoopingReads)
{
    TempDataFolder folder;
    const std::vector<uint8_t> samples = Ramp(1300);
    folder.WriteBytes("Sound/ramp.wav", Wave(samples, 1300));
    CWaveDataView view;
    // The case differs from the written name on purpose: lookup must ignore it.
    ASSERT_EQ(view.Open("sound/RAMP.WAV"), 1);
    EXPECT_EQ(view.GetFormat().samplesPerSec, 44100u);
    EXPECT_EQ(view.GetFormat().channels, 2);
    std::vector<uint8_t> out(1000);
    EXPECT_EQ(view.Read(out.data(), 1000, true), 1000u); // 300 left after this
    EXPECT_EQ(view.Read(out.data(), 1000, true), 1000u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, samples.begin() + 1000));
    EXPECT_TRUE(std::equal(out.begin() + 300, out.end(), samples.begin()));
    // The second read took the last 300 bytes, then 700 from the start.
    EXPECT_EQ(view.GetReadPosition(), 700u);

    view.SetReadPosition(1000);
    // Only 300 bytes are samples, yet the full length is reported; 0 comes only from a read that
    // starts at the end.
    EXPECT_EQ(view.Read(out.data(), 1000, false), 1000u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, samples.begin() + 1000));
    EXPECT_TRUE(std::all_of(out.begin() + 300, out.end(), [](uint8_t b) { return b == 0; }));
    // Filled with a non-zero value so that the zeros checked next must come from Read.
    std::fill(out.begin(), out.end(), 5);
    EXPECT_EQ(view.Read(out.data(), 1000, false), 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(view.Close(), 1);
    EXPECT_EQ(view.Read(out.data(), 10, true), 0u);
}

TEST(WaveMapTest, ArchivedWaveAtAnUnalignedOffset)
{
    TempDataFolder folder;
    const std::vector<uint8_t> wave = Wave(Ramp(50), 50);
    // 4099 is 4096 + 3.
    const std::string padding(4099, 'p'); // puts the wave off any page boundary
    WriteHandArchive(folder, "idx", "snd.bin",
                     {{"a/pad.bin", padding}, {"a/z.wav", std::string(wave.begin(), wave.end())}});
    CWaveDataView view;
    ASSERT_EQ(view.Open("A/Z.wav"), 1);
    EXPECT_EQ(view.GetSampleBytes(), 50u);
    uint8_t out[3];
    view.Read(out, 3, false);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
}

TEST(WaveMapTest, CorruptHeadersAreRefused)
{
    TempDataFolder folder;
    std::vector<uint8_t> notRiff = Wave(Ramp(8), 8);
    notRiff[0] = 'X';
    std::vector<uint8_t> noFmt = Wave(Ramp(8), 8);
    // Offset 12 is the "f" of "fmt ", after "RIFF", the size and "WAVE".
    noFmt[12] = 'F';
    const std::vector<uint8_t> cut = [] {
        std::vector<uint8_t> v = Wave(Ramp(8), 8);
        // The format fields start at offset 20, so only 10 of their 16 bytes remain.
        v.resize(30); // ends inside the format chunk
        return v;
    }();
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"not RIFF", notRiff}, {"no fmt chunk", noFmt},
        {"cut inside fmt", cut}, {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        folder.WriteBytes("bad.wav", bytes);
        CWaveDataView view;
        EXPECT_EQ(view.Open("bad.wav"), 0) << what;
        // Storage back at 0 shows that the failed open left the view closed.
        EXPECT_EQ(view.GetStorage(), 0) << what;
    }
    // A data chunk that claims more than the file holds plays what is there.
    folder.WriteBytes("cut.wav", Wave(Ramp(8), 4000));
    CWaveDataView truncated;
    EXPECT_EQ(truncated.Open("cut.wav"), 1);
    EXPECT_EQ(truncated.GetSampleBytes(), 8u);
    // An archive entry that runs past its data file does not map.
    RegisterArchiveIndex(HandIndex("tiny.bin", 0, {{1, 0, "s"}}, {{5000, 0, "x.wav"}}));
    // This data file is 52 bytes long, 44 of header and 8 of samples, far short of the 5000 in the
    // index.
    folder.WriteBytes("d/tiny.bin", Wave(Ramp(8), 8));
    CWaveDataView view;
    EXPECT_EQ(view.Open("s/x.wav"), 0);
}

} // namespace
