/*
 * Decodes Ogg Vorbis data from a mapped file or a caller's memory into 16-bit PCM. Both ways of
 * opening set `block_` and meet in OpenBlock, which hands the decoder callbacks that read and seek
 * within that block through `readPosition_`. Decode then pulls PCM until the request is filled,
 * and Close tears everything down and resets the fields. Opening begins with Close, so a loop
 * position has to be set after the open. One process-wide lock guards the decoder calls.
 */
#include "librariesandsdks/dxtools/sound/oggfiles.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/sound/wavemap.h"

namespace {
// A whole stream decoded into one static buffer stays below this; a header claiming more is
// refused rather than allocated.
constexpr double kMaxPcmBytes = 256.0 * 1024 * 1024;
}  // namespace

// The lock is recursive because OpenBlock calls Close while holding it, and Close takes it again.
std::recursive_mutex& GetOggLock()
{
    static std::recursive_mutex lock;
    return lock;
}

struct OggDecoder {
    OggVorbis_File file{};
};

// The decoder reads the block (a caller's memory or a mapped file) through these.
struct OggCallbacks {
    static size_t Read(void* destination, size_t size, size_t count, void* source)
    {
        auto* ogg = static_cast<COggFile*>(source);
        // A zero item size would divide by zero below. Only whole items are copied: with 10 bytes
        // left and items of 4, two items go out and the position moves by 8.
        if (size == 0) return 0;
        const size_t left = ogg->block_.size() - ogg->readPosition_;
        const size_t items = std::min(count, left / size);
        std::memcpy(destination, ogg->block_.data() + ogg->readPosition_, items * size);
        ogg->readPosition_ += items * size;
        return items;
    }
    static int Seek(void* source, ogg_int64_t offset, int origin)
    {
        auto* ogg = static_cast<COggFile*>(source);
        int64_t base = 0;
        switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(ogg->readPosition_); break;
        case SEEK_END: base = int64_t(ogg->block_.size()); break;
        default: return -1;
        }
        // A target outside the block is clamped to its start or end and still counts as success;
        // only an unknown origin fails.
        ogg->readPosition_ = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(ogg->block_.size())));
        return 0;
    }
    // Nothing to release here: the memory belongs to the mapping or to the caller.
    static int Close(void*) { return 0; }
    static long Tell(void* source) { return long(static_cast<COggFile*>(source)->readPosition_); }
};

COggFile::COggFile() = default;

COggFile::~COggFile()
{
    Close();
}

int COggFile::OpenFile(const char* path)
{
    Close();
    if (path == nullptr || !MapGameFile(path, mapping_)) return 0;
    block_ = std::span<const uint8_t>(mapping_.data(), mapping_.size());
    if (!OpenBlock(kFromFile)) {
        LogDataError(__func__, __LINE__, "not an Ogg Vorbis stream: %s", path);
        return 0;
    }
    return 1;
}

int COggFile::OpenMemory(std::span<const uint8_t> block)
{
    Close();
    if (block.size() < 4 || std::memcmp(block.data(), "OggS", 4) != 0) return 0;
    block_ = block;
    return OpenBlock(kFromMemory);
}

int COggFile::OpenBlock(int32_t state)
{
    std::lock_guard guard(GetOggLock());
    readPosition_ = 0;
    decoder_ = std::make_unique<OggDecoder>();
    const ov_callbacks callbacks{&OggCallbacks::Read, &OggCallbacks::Seek, &OggCallbacks::Close, &OggCallbacks::Tell};
    // The decoder keeps `this` as its data source, so the object must stay at its address while
    // open.
    if (ov_open_callbacks(this, &decoder_->file, nullptr, 0, callbacks) != 0) {
        // Dropped before Close, so that Close does not call ov_clear on a decoder that never
        // opened.
        decoder_.reset();
        Close();
        return 0;
    }
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    const host::PcmFormat format{uint16_t(info != nullptr ? info->channels : 0),
                                 uint32_t(info != nullptr ? info->rate : 0), 16};
    const double seconds = ov_time_total(&decoder_->file, -1);
    // Two bytes per sample: 10 seconds of stereo at 44100 Hz make 1,764,000 bytes.
    const double pcm = seconds * format.channels * double(format.rate) * 2.0;
    // Written as a negated comparison so that NaN is refused as well; a failed ov_time_total is
    // negative and is caught here too.
    if (!host::IsPlayablePcm(format) || !(pcm >= 0.0) || pcm > kMaxPcmBytes) {
        LogDataError(__func__, __LINE__, "unplayable Ogg Vorbis stream: %d channels, %u Hz, %.0f bytes",
                     int(format.channels), unsigned(format.rate), pcm);
        Close();
        return 0;
    }
    format_ = format;
    pcmBytes_ = uint32_t(int32_t(pcm));
    state_ = state;
    return 1;
}

uint32_t COggFile::Decode(uint8_t* destination, uint32_t length, bool loop)
{
    std::lock_guard guard(GetOggLock());
    if (state_ == kClosed || destination == nullptr) return 0;
    uint32_t done = 0;
    bool sinceLoop = false;  // a loop seek was made and nothing decoded after it yet
    while (done < length) {
        int bitstream = 0;
        // The trailing arguments ask for little-endian, two-byte, signed samples. One call may
        // deliver less than requested, hence the loop.
        const long n = ov_read(&decoder_->file, reinterpret_cast<char*>(destination + done), int(length - done), 0,
                               2, 1, &bitstream);
        if (n > 0) {
            done += uint32_t(n);
            sinceLoop = false;
            continue;
        }
        if (n < 0 || !loop || sinceLoop) break;  // error, end without loop, or a loop point with nothing
        if (ov_time_seek(&decoder_->file, loopPosition_) != 0) break;
        // If the next read again yields nothing, the loop position lies at the end, and the flag
        // stops the fill from seeking forever.
        sinceLoop = true;
    }
    std::memset(destination + done, 0, length - done);
    // Runs on across loops and seeks; only Close sets it back to 0.
    decoded_ += done;
    return done;
}

int COggFile::SeekTime(double seconds)
{
    std::lock_guard guard(GetOggLock());
    if (state_ == kClosed) return OV_EINVAL;
    return ov_time_seek(&decoder_->file, seconds);
}

void COggFile::Close()
{
    std::lock_guard guard(GetOggLock());
    if (decoder_) {
        // The decoder goes before the mapping it reads from.
        ov_clear(&decoder_->file);
        decoder_.reset();
    }
    mapping_.Unmap();
    block_ = {};
    readPosition_ = 0;
    state_ = kClosed;
    format_ = host::PcmFormat{};
    loopPosition_ = 0.0;
    pcmBytes_ = 0;
    decoded_ = 0;
}
