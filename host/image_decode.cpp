#include "host/image_decode.h"
#include "host/dds_reader.h"
#include "host/gl_internal.h"
#include "base/bytestream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace plx {

namespace {

// The most texels one byte of a valid image can stand for. PNG: a deflate stream expands at most
// 1032 times, and one byte of a 1-bit row holds 8 texels. TGA: a run of 128 texels of one byte
// takes 2 bytes (BMP, read uncompressed, holds at most 8 texels per byte).
constexpr uint64_t kMaxTexelsPerPngByte = 8 * 1032;
constexpr uint64_t kMaxTexelsPerOtherByte = 64;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::span<const uint8_t> data)
{
    return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

// False when a PNG chunk before the end chunk claims more bytes than the data holds: the decoder
// reserves a chunk's claimed size before it reads it, so a few bytes could ask for gigabytes.
bool PngChunksFit(std::span<const uint8_t> data)
{
    if (!IsPng(data)) return true;
    size_t pos = 8;
    while (data.size() - pos >= 8) {
        const uint32_t length = bytes::LoadU32BE(data.data() + pos);
        const bool end = std::memcmp(data.data() + pos + 4, "IEND", 4) == 0;
        pos += 8;
        if (length > data.size() - pos) return false;
        if (end) return true;
        pos += length;
        pos += std::min<size_t>(4, data.size() - pos);  // CRC
    }
    return true;  // a cut header is the decoder's to report
}

// Reads the stored size of a PNG, BMP or TGA; answers why it cannot be a texture, or null. A BMP
// stored top-down reports a negative height; its magnitude is taken as a 64-bit value so even the
// lowest height word has one, and a side the texture limit refuses is refused here, before the
// decoder sees it.
const char* ReadStoredSize(std::span<const uint8_t> data, uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data.data(), int(data.size()), &w, &h, &comp)) return "cannot decode image";
    const int64_t wide = w < 0 ? -int64_t(w) : int64_t(w);
    const int64_t high = h < 0 ? -int64_t(h) : int64_t(h);
    if (wide == 0 || high == 0 || wide > kMaxTextureSize || high > kMaxTextureSize) return "image size out of range";
    width = uint32_t(wide);
    height = uint32_t(high);
    return nullptr;
}

}  // namespace

bool ReadImageInfo(std::span<const uint8_t> data, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    if (data.empty() || data.size() > size_t(INT_MAX)) return false;
    if (IsDdsData(data)) {
        bytes::ByteReader r(data);
        r.skip(12);
        height = r.u32le();
        width = r.u32le();
        return r.ok() && width && height;
    }
    if (ReadStoredSize(data, width, height) == nullptr) return true;
    width = height = 0;
    return false;
}

std::optional<CpuImage> DecodeImage(std::span<const uint8_t> data, std::string* error)
{
    if (IsDdsData(data)) {
        auto dds = ReadDds(data, error);
        if (!dds) return std::nullopt;
        return CpuImage{dds->format, dds->width, dds->height, dds->pitch, std::move(dds->data)};
    }
    if (data.empty() || data.size() > size_t(INT_MAX)) {
        if (error) *error = "no image data";
        return std::nullopt;
    }
    if (!PngChunksFit(data)) {
        if (error) *error = "PNG chunk runs past the end of the data";
        return std::nullopt;
    }
    uint32_t storedWidth = 0, storedHeight = 0;
    if (const char* refused = ReadStoredSize(data, storedWidth, storedHeight)) {
        if (error) *error = refused;
        return std::nullopt;
    }
    if (uint64_t(storedWidth) * storedHeight >
        uint64_t(data.size()) * (IsPng(data) ? kMaxTexelsPerPngByte : kMaxTexelsPerOtherByte)) {
        if (error) *error = "image size larger than its data can hold";
        return std::nullopt;
    }
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &comp, 4);
    if (!rgba) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image";
        return std::nullopt;
    }
    CpuImage img;
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxTextureSize || uint32_t(h) > kMaxTextureSize) {
        stbi_image_free(rgba);
        if (error) *error = "image size out of range";
        return std::nullopt;
    }
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.pitch = img.width * 4;
    img.pixels.resize(size_t(img.pitch) * img.height);
    // RGBA bytes to the A8R8G8B8 memory order (B, G, R, A).
    for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
        img.pixels[i * 4 + 0] = rgba[i * 4 + 2];
        img.pixels[i * 4 + 1] = rgba[i * 4 + 1];
        img.pixels[i * 4 + 2] = rgba[i * 4 + 0];
        img.pixels[i * 4 + 3] = rgba[i * 4 + 3];
    }
    stbi_image_free(rgba);
    return img;
}

std::vector<uint8_t> EncodeBmp32(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t pitch)
{
    const uint32_t imageBytes = width * height * 4;
    bytes::ByteWriter w;
    w.bytes("BM", 2);
    w.u32le(14 + 40 + imageBytes);
    w.u32le(0);
    w.u32le(14 + 40);
    w.u32le(40);
    w.i32le(int32_t(width));
    w.i32le(int32_t(height));  // positive: rows bottom-up
    w.u16le(1);
    w.u16le(32);
    w.u32le(0);  // uncompressed
    w.u32le(imageBytes);
    w.u32le(2835);
    w.u32le(2835);
    w.u32le(0);
    w.u32le(0);
    for (uint32_t y = height; y-- > 0;) w.bytes(bgra + size_t(y) * pitch, size_t(width) * 4);
    return w.take();
}

}  // namespace plx
