/*
 * Gives a memory block the interface of a stream, decodes pixel images from such streams and
 * expands run-length blocks. The memory stream clamps each transfer to the block and reports the
 * bytes moved; the image reader relies on that count to notice a stream that ends early. Sizes
 * found in the data are compared with the bytes really present before memory is reserved for them.
 */
#include "librariesandsdks/dxtools/files/toollib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace lib {

void CMemoryAccess::Open(void* block, uint32_t size)
{
    // Frees an owned block before the new one, which stays the caller's, replaces it.
    Close();
    kind_ = kBorrowed;
    block_ = static_cast<uint8_t*>(block);
    size_ = size;
    position_ = 0;
}

void CMemoryAccess::Attach(int32_t kind, void* block, uint32_t size)
{
    // The kind decides who frees the block: one marked kOwned later goes to std::free, so it must
    // come from malloc or its relatives.
    kind_ = kind;
    block_ = static_cast<uint8_t*>(block);
    size_ = size;
    position_ = 0;
}

// Keeps the kind and the position. If the position lies past a smaller new size, transfers move 0
// bytes until a Seek.
void CMemoryAccess::SetBlock(void* block, uint32_t size)
{
    block_ = static_cast<uint8_t*>(block);
    size_ = size;
}

void CMemoryAccess::Release()
{
    // Only an owned block is freed and nulled here; a borrowed pointer stays set until Close or
    // Detach clears it.
    if (kind_ == kOwned && block_) {
        std::free(block_);
        block_ = nullptr;
    }
    kind_ = kNone;
}

void CMemoryAccess::Close()
{
    Release();
    kind_ = kNone;
    block_ = nullptr;
}

void CMemoryAccess::Detach()
{
    // The qualified name picks this class's Release, whatever a derived class defines.
    CMemoryAccess::Release();
    kind_ = kNone;
    block_ = nullptr;
}

uint32_t CMemoryAccess::ClampLength(uint32_t position, uint32_t length) const
{
    if (position >= size_) return 0;
    // The sum is made in 64 bits because 32 could wrap: position 10 plus length 4294967295 would
    // become 9 and pass as fitting in a block of 100. Here it gives the 90 bytes left.
    return uint64_t(position) + length > size_ ? size_ - position : length;
}

uint32_t CMemoryAccess::Read(void* buffer, uint32_t length)
{
    if (!block_) return 0;
    const uint32_t n = ClampLength(position_, length);
    if (n) std::memcpy(buffer, block_ + position_, n);
    position_ += n;
    return n;
}

uint32_t CMemoryAccess::Write(const void* buffer, uint32_t length)
{
    if (!block_ || length == 0) return 0;
    const uint32_t n = ClampLength(position_, length);
    if (n) std::memcpy(block_ + position_, buffer, n);
    position_ += n;
    return n;
}

uint32_t CMemoryAccess::Seek(int32_t offset, int origin)
{
    if (!block_) return 0;
    // Signed 64-bit arithmetic lets a negative offset go below zero before the clamp: size 100,
    // kEnd and -10 give 90, while kBegin and -10 give 0. The end itself is a valid position, where
    // reads return 0.
    int64_t target = position_;
    if (origin == kBegin) target = offset;
    else if (origin == kCurrent) target = int64_t(position_) + offset;
    else if (origin == kEnd) target = int64_t(size_) + offset;
    position_ = uint32_t(std::clamp<int64_t>(target, 0, size_));
    return position_;
}

uint32_t CCGImageRead::BytesPerPixel(int32_t format)
{
    switch (format) {
    case k1555:
    case k4444: return 2;
    case k8888: return 4;
    case k888: return 3;
    // Zero marks an unsupported format; Read refuses it before it divides by the pixel size.
    default: return 0;
    }
}

void CCGImageRead::Clear()
{
    // The swap gives the memory back, which clear() alone would not have to do.
    std::vector<uint8_t>().swap(pixels_);
    width_ = height_ = 0;
    format_ = 0;
    loaded_ = false;
}

bool CCGImageRead::Reload(CAccess& stream)
{
    Clear();
    return Read(stream);
}

bool CCGImageRead::Read(CAccess& stream)
{
    loaded_ = false;
    const auto word = [&stream](uint32_t& out) {
        uint8_t b[4];
        if (stream.Read(b, 4) != 4) return false;
        out = bytes::LoadU32LE(b);
        return true;
    };
    uint32_t marker = 0, version = 0, format = 0;
    if (!word(marker)) return false;
    // A first word of 0 announces a version word, which must be 6 to 8; after another first word
    // the format follows directly.
    if (marker == 0 && (!word(version) || version < 6 || version > 8)) return false;
    if (!word(format) || BytesPerPixel(int32_t(format)) == 0) return false;
    format_ = int32_t(format);
    if (!word(width_) || !word(height_)) return false;
    // The pixel count comes from the stream: it must fit in what the stream still holds.
    // Width times height fits in 64 bits, but times the pixel size it can wrap (2^31 by 2^31 at
    // four bytes is 2^64, read as 0): compare the pixel count with what the stream can hold.
    const uint64_t pixelCount = uint64_t(width_) * height_;
    // The min keeps the difference from wrapping if the position is past the size.
    const uint32_t left = stream.GetSize() - std::min(stream.Tell(), stream.GetSize());
    // With 100 bytes left and 3 per pixel, at most 33 pixels are accepted.
    if (pixelCount > left / BytesPerPixel(format_)) {
        LogDataError(__func__, __LINE__, "image stream holds %u bytes for %ux%u pixels", left, width_,
                     height_);
        return false;
    }
    // After the check above the product is at most the bytes left, so the 32-bit cast below loses
    // nothing.
    const uint64_t bytes = pixelCount * BytesPerPixel(format_);
    pixels_.resize(size_t(bytes));
    if (bytes && stream.Read(pixels_.data(), uint32_t(bytes)) != bytes) return false;
    loaded_ = true;
    return true;
}

void CCGImageRead::GetPixel(uint32_t x, uint32_t y, int* red, int* green, int* blue, int* alpha)
{
    // Outside the image the four outputs keep the caller's values.
    if (x >= width_ || y >= height_) return;
    const size_t index = size_t(x) + size_t(y) * width_;
    const size_t at = index * BytesPerPixel(format_);
    // A failed Read can leave new sizes without matching pixels, so the offset is checked against
    // the real data too.
    if (at + BytesPerPixel(format_) > pixels_.size()) return;
    const uint8_t* p = pixels_.data() + at;
    switch (format_) {
    case k1555: {
        // Five-bit channels are scaled with the fraction cut off: 31 gives 255 and 16 gives 131.
        const uint16_t w = bytes::LoadU16LE(p);
        *alpha = (w & 0x8000) ? 255 : 0;
        *red = ((w >> 10) & 31) * 255 / 31;
        *green = ((w >> 5) & 31) * 255 / 31;
        *blue = (w & 31) * 255 / 31;
        break;
    }
    case k4444: {
        // Multiplying by 17 spreads 0 to 15 over 0 to 255: 8 gives 136.
        const uint16_t w = bytes::LoadU16LE(p);
        *alpha = (w >> 12) * 17;
        *red = ((w >> 8) & 15) * 17;
        *green = ((w >> 4) & 15) * 17;
        *blue = (w & 15) * 17;
        break;
    }
    case k8888:
        *red = p[0];
        *green = p[1];
        *blue = p[2];
        *alpha = p[3];
        break;
    case k888:
        *red = p[0];
        *green = p[1];
        *blue = p[2];
        *alpha = 255;
        break;
    default: break;
    }
}

} // namespace lib

bool ExpandRunLengthBlock(std::span<const uint8_t> block, std::vector<uint8_t>& out)
{
    if (block.size() < CRunLengthBlock::kHeaderSize || block[0] != 255 || block[1] != 11 || block[3] > 4) return false;
    const size_t payload = block[2];
    const uint32_t expanded = bytes::LoadU32LE(block.data() + 12);
    // A start beyond the block would make the subtraction below wrap.
    if (payload > block.size()) return false;
    // Three payload bytes expand to at most 255 bytes: a larger size cannot be genuine.
    if (uint64_t(expanded) > uint64_t(block.size() - payload) * 85) {
        LogDataError(__func__, __LINE__, "run-length block of %zu bytes claims %u expanded bytes", block.size(),
                     expanded);
        return false;
    }
    // Built apart from the caller's vector, which stays unchanged when the block is refused.
    std::vector<uint8_t> expansion;
    expansion.reserve(expanded);
    size_t at = payload;
    while (expansion.size() < expanded) {
        if (at >= block.size()) {
            LogDataError(__func__, __LINE__, "run-length block ends after %zu of %u bytes", expansion.size(), expanded);
            return false;
        }
        // A nonzero byte stands for itself; a zero is followed by a value and a count. The bytes
        // 5, 0, 9, 3 expand to 5, 9, 9, 9.
        const uint8_t b = block[at++];
        if (b != 0) {
            expansion.push_back(b);
            continue;
        }
        if (block.size() - at < 2) {
            LogDataError(__func__, __LINE__, "run-length block ends inside a run");
            return false;
        }
        const uint8_t value = block[at], count = block[at + 1];
        at += 2;
        // A run that reaches past the expanded size stops at it: nothing is written beyond.
        expansion.insert(expansion.end(), std::min<size_t>(count, expanded - expansion.size()), value);
    }
    out = std::move(expansion);
    return true;
}

int CRunLengthBlock::Expand()
{
    if (!source_ || sourceSize_ == 0) return 0;
    return ExpandRunLengthBlock({source_, sourceSize_}, output_) ? 1 : 0;
}
