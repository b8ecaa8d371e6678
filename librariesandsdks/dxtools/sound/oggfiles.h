// An Ogg Vorbis source: opened from a file (loose or inside an archive data file) or from a memory
// block, decoded to 16-bit little-endian PCM, optionally wrapping to a loop position at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "host/audio_mixer.h"
#include "host/file.h"

// Serialises every Ogg decode, close and memory open of the process.
std::recursive_mutex& GetOggLock();

struct OggDecoder;

class COggFile {
public:
    enum State : int32_t { kClosed = -1, kFromFile = 0, kFromMemory = 1 };

    COggFile();
    ~COggFile();
    COggFile(const COggFile&) = delete;
    COggFile& operator=(const COggFile&) = delete;

    // 1 when the file opens as an Ogg Vorbis stream; else 0 and the source stays closed.
    int OpenFile(const char* path);
    // The same over a block of the caller's, which must stay valid while the source is open; the
    // block must begin with "OggS".
    int OpenMemory(std::span<const uint8_t> block);
    // Decodes up to `length` bytes; what is not decoded is silence. With loop set the stream wraps
    // to the loop position at its end. Returns the bytes decoded (the silence not counted); a
    // decoder error, or a loop position that yields nothing, ends the fill.
    uint32_t Decode(uint8_t* destination, uint32_t length, bool loop);
    // The decoder's result (0 success).
    int SeekTime(double seconds);
    void Close();

    [[nodiscard]] int32_t GetState() const { return state_; }
    [[nodiscard]] uint32_t GetPcmBytes() const { return pcmBytes_; }
    [[nodiscard]] const host::PcmFormat& GetFormat() const { return format_; }
    [[nodiscard]] double GetLoopPosition() const { return loopPosition_; }
    void SetLoopPosition(double seconds) { loopPosition_ = seconds; }
    [[nodiscard]] uint32_t GetDecodedBytes() const { return decoded_; }

private:
    int OpenBlock(int32_t state);

    int32_t state_ = kClosed;
    host::MappedFile mapping_;
    std::span<const uint8_t> block_;
    size_t readPosition_ = 0;
    std::unique_ptr<OggDecoder> decoder_;
    host::PcmFormat format_;
    double loopPosition_ = 0.0;
    uint32_t pcmBytes_ = 0;
    uint32_t decoded_ = 0;

    friend struct OggCallbacks;
};
