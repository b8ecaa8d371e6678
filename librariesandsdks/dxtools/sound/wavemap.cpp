/*
 * Finds the samples of a RIFF WAVE file inside a read-only mapping and serves them to callers in
 * pieces. Open maps the file through MapGameFile, which prefers an archive entry to a loose file,
 * and ParseRiff then sets pointers into that mapping. Read copies from the sample pointer and
 * advances the read position. The pointers are valid only while the mapping lives, so Close drops
 * both together.
 */
#include "librariesandsdks/dxtools/sound/wavemap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// The first occurrence of a four-byte tag in [from, end), searched byte by byte.
const uint8_t* FindTag(const uint8_t* from, const uint8_t* end, const char* tag)
{
    // Fewer than four bytes cannot hold a tag, and this also keeps the size below from being
    // computed from a null pointer.
    if (!from || end - from < 4) return nullptr;
    const std::string_view haystack(reinterpret_cast<const char*>(from), size_t(end - from));
    const size_t at = haystack.find(std::string_view(tag, 4));
    return at == std::string_view::npos ? nullptr : from + at;
}

} // namespace

bool MapGameFile(const char* path, host::MappedFile& mapping)
{
    if (!path) return false;
    ArchivedFileEntry entry;
    if (LookupArchivedFile(path, &entry)) {
        // An empty archived entry has nothing to map; never map the whole data file for it.
        return entry.size != 0 && mapping.Map(std::string("d\\") + entry.dataFileName, entry.offset, entry.size);
    }
    return mapping.Map(path, 0, 0);
}

int CWaveDataView::Open(const char* path)
{
    Close();
    if (!path || !MapGameFile(path, mapping_)) return 0;
    // Set before parsing; a parse failure goes through Close, which puts it back to kNone.
    storage_ = kMapping;
    if (!ParseRiff(mapping_.data(), mapping_.size())) {
        LogDataError(__func__, __LINE__, "not a usable RIFF WAVE file: %s", path);
        Close();
        return 0;
    }
    return 1;
}

// Searches for the tags in order instead of walking chunk sizes, so chunks lying between them are
// skipped. The members are assigned only after the checks pass, so a refused image changes
// nothing.
int CWaveDataView::ParseRiff(const uint8_t* image, size_t length)
{
    if (!image || length < 4 || std::memcmp(image, "RIFF", 4) != 0) return 0;
    const uint8_t* end = image + length;
    const uint8_t* wave = FindTag(image + 2, end, "WAVE");
    const uint8_t* fmt = wave ? FindTag(wave + 4, end, "fmt ") : nullptr;
    // The tag and its size field take 8 bytes and the format fields 16, so at least 24 bytes must
    // remain from the tag on.
    if (!fmt || size_t(end - fmt) < 8 + kMinFormatSize) return 0;
    const uint8_t* format = fmt + 8;
    const uint8_t* data = FindTag(format, end, "data");
    if (!data || end - data < 8) return 0;
    // A truncated file plays what it holds: a data chunk that claims more than the image ends
    // with the image.
    const uint32_t sampleBytes =
        uint32_t(std::min<size_t>(bytes::LoadU32LE(data + 4), size_t(end - (data + 8))));
    image_ = image;
    format_ = format;
    samples_ = data + 8;
    sampleBytes_ = sampleBytes;
    return 1;
}

WaveFormat CWaveDataView::GetFormat() const
{
    WaveFormat f;
    if (!format_) return f;
    bytes::ByteReader in(format_, kMinFormatSize);
    f.formatTag = in.u16le();
    f.channels = in.u16le();
    f.samplesPerSec = in.u32le();
    f.avgBytesPerSec = in.u32le();
    f.blockAlign = in.u16le();
    f.bitsPerSample = in.u16le();
    return f;
}

// When the end falls inside a request, the rest is silence or, with loop, the start of the samples
// again, and the full length is returned. With 1300 bytes of samples and the position at 1000, a
// looping read of 1000 copies 300, wraps, copies 700 and leaves the position at 700.
uint32_t CWaveDataView::Read(void* destination, uint32_t length, bool loop)
{
    if (!samples_ || !destination) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    // Silence is 0x80 in unsigned 8-bit samples, 0 in wider ones.
    const uint8_t silence = GetFormat().bitsPerSample == 8 ? 0x80 : 0x00;
    if (readPosition_ >= sampleBytes_) {
        if (!loop) {
            std::memset(out, silence, length);
            return 0;
        }
        readPosition_ = 0;
    }
    uint32_t filled = 0;
    while (filled < length) {
        if (readPosition_ >= sampleBytes_) {
            // Without the test for an empty data chunk, a looping read would never advance.
            if (!loop || sampleBytes_ == 0) {
                std::memset(out + filled, silence, length - filled);
                break;
            }
            readPosition_ = 0; // a looping sound shorter than the read repeats
        }
        const uint32_t n = std::min(length - filled, sampleBytes_ - readPosition_);
        std::memcpy(out + filled, samples_ + readPosition_, n);
        readPosition_ += n;
        filled += n;
    }
    return length;
}

int CWaveDataView::Close()
{
    mapping_.Unmap();
    image_ = nullptr;
    samples_ = nullptr;
    format_ = nullptr;
    sampleBytes_ = 0;
    readPosition_ = 0;
    storage_ = kNone;
    return 1;
}
