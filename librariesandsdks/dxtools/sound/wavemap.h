// A read-only view of the samples of a RIFF WAVE file, mapped in place (loose or inside an
// archive data file) for streaming sound buffers. Reads can wrap around for looping sounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file.h"

// The "fmt " chunk's leading fields as stored (WAVEFORMATEX).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Maps a data file read-only: the archive entry of that name when one is listed, else the loose
// file. False when neither maps (an empty archive entry has nothing to map).
bool MapGameFile(const char* path, host::MappedFile& mapping);

class CWaveDataView {
public:
    enum Storage : int32_t { kNone = 0, kMapping = 1, kHeap = 2 };
    static constexpr size_t kMinFormatSize = 16;

    CWaveDataView() = default;
    ~CWaveDataView() { Close(); }
    CWaveDataView(const CWaveDataView&) = delete;
    CWaveDataView& operator=(const CWaveDataView&) = delete;

    // 1 when the file (looked up in the archives first) maps and holds both chunks; else 0 and
    // the view stays closed.
    int Open(const char* path);
    // Copies `length` bytes from the read position; see the looping rules in the source. Returns
    // length, or 0 when there are no samples or the end was reached without loop.
    uint32_t Read(void* destination, uint32_t length, bool loop);
    int Close();
    int Release() { return Close(); }
    // Locates "fmt " and "data" inside an image of `length` bytes; 0 when the image is not RIFF
    // WAVE, a chunk is missing, or a chunk runs past the image.
    int ParseRiff(const uint8_t* image, size_t length);

    [[nodiscard]] const uint8_t* GetFormatData() const { return format_; }
    [[nodiscard]] WaveFormat GetFormat() const;
    [[nodiscard]] const uint8_t* GetSamples() const { return samples_; }
    [[nodiscard]] uint32_t GetSampleBytes() const { return sampleBytes_; }
    [[nodiscard]] uint32_t GetReadPosition() const { return readPosition_; }
    void SetReadPosition(uint32_t position) { readPosition_ = position < sampleBytes_ ? position : 0; }
    [[nodiscard]] int32_t GetStorage() const { return storage_; }

private:
    const uint8_t* image_ = nullptr;
    const uint8_t* format_ = nullptr;
    const uint8_t* samples_ = nullptr;
    uint32_t sampleBytes_ = 0;
    uint32_t readPosition_ = 0;
    int32_t storage_ = kNone;
    host::MappedFile mapping_;
};
