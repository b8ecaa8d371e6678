/*
 * Turns 8-bit indexed picture files into top-down index rows, a red-first palette and an A8
 * texture, and keeps two such pictures and a palette set per character. Load reads the file, Parse
 * checks and unpacks it, and CreateTexture uploads what Parse left, so it must come after it.
 * FreeData and Reset each empty half of a picture and are called as a pair before new data goes
 * in.
 */
#include "code/scene/networkmenucs/resources/chara/dotface.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr uint32_t kDotFaceWidthAt = 18, kDotFaceHeightAt = 22, kDotFacePaletteAt = 54;

int32_t DotFaceLe32(std::span<const uint8_t> bytes, size_t at)
{
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
}

}  // namespace

void CDotFacePicture::FreeData()
{
    ReleaseTexture(texture_);
    texture_ = nullptr;
    pixels_.clear();
    image_.clear();
}

void CDotFacePicture::Reset()
{
    // FreeData leaves the size standing, and CreateTexture takes a positive size to mean that
    // pixels_ is filled, so the two must be cleared together.
    width_ = height_ = 0;
    palette_.fill(0);
}

bool CDotFacePicture::Parse(std::span<const uint8_t> image)
{
    FreeData();
    Reset();
    // This covers the fixed-position reads below: the last palette byte is at 54 + 4 * 255 + 3 =
    // 1077.
    if (image.size() < kDotFacePixelOffset) return false;
    const int32_t width = DotFaceLe32(image, kDotFaceWidthAt), height = DotFaceLe32(image, kDotFaceHeightAt);
    if (width <= 0 || height <= 0) return false;
    // The rows are taken from the file's end backwards: the file must hold all of them after the
    // palette. 64-bit arithmetic keeps a huge width or height from wrapping.
    const uint64_t stride = (uint64_t(width) + 3) & ~uint64_t(3);
    if (stride * uint64_t(height) > image.size() - kDotFacePixelOffset) return false;
    width_ = width;
    height_ = height;
    for (size_t e = 0; e < 256; ++e) {
        const size_t at = kDotFacePaletteAt + 4 * e;
        palette_[4 * e] = image[at + 2];
        palette_[4 * e + 1] = image[at + 1];
        palette_[4 * e + 2] = image[at];
        palette_[4 * e + 3] = image[at + 3];
    }
    pixels_.assign(image.size() - kDotFacePixelOffset, 0);
    // The last row of the file is the picture's top row.
    size_t from = image.size() - size_t(stride);
    for (int32_t row = 0; row < height; ++row) {
        // Only width bytes are copied, so the padding keeps the zeros from assign. With width 5
        // and height 2 the stride is 8, and the rows start 8 and then 16 bytes before the end.
        std::copy_n(image.begin() + long(from), width, pixels_.begin() + long(size_t(row) * stride));
        from -= size_t(stride);
    }
    return true;
}

void CDotFacePicture::CreateTexture()
{
    ReleaseTexture(texture_);
    texture_ = nullptr;
    if (width_ <= 0 || height_ <= 0) return;
    texture_ = CreateTextureFromPixels(width_, height_, D3DFMT_A8, pixels_.data(), uint32_t(Stride()));
}

bool CDotFacePicture::Load(const char* path)
{
    FreeData();
    Reset();
    std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return false;
    if (!Parse(file->bytes())) {
        LogDataError("CDotFacePicture::Load", __LINE__, "%s: not an indexed picture this reader can hold; left empty", path);
        return false;
    }
    // Parse begins with FreeData, which clears image_, so the copy can only be stored after it.
    image_.assign(file->bytes().begin(), file->bytes().end());
    CreateTexture();
    return true;
}

void CNetworkDotFace::Free()
{
    palettes.reset();
    face1P.FreeData();
    face1P.Reset();
    face2P.FreeData();
    face2P.Reset();
    created = loaded = 0;
    charaNo = -1;
}

void CNetworkDotFace::Load(int32_t chara)
{
    Free();
    charaNo = chara;
    char path[96];
    std::snprintf(path, sizeof path, "grpdat/Network/dot_face/face_chr%03d_%dp.bmp", int(chara), 1);
    face1P.Load(path);
    std::snprintf(path, sizeof path, "grpdat/Network/dot_face/face_chr%03d_%dp.bmp", int(chara), 2);
    face2P.Load(path);
    palettes = std::make_unique<CNetworkAvatarData>();
    palettes->charaNo = chara;
    created = 1;
    // A negative number would turn into a huge unsigned one; it gets no name, so no palettes are
    // read, though the palettes object still exists.
    const char* name = chara >= 0 ? GetCharaShortName(uint32_t(chara)) : nullptr;
    if (name != nullptr && name[0] != '\0') {
        std::snprintf(path, sizeof path, "./data/chr%03d/%s", int(chara), name);
        palettes->set.LoadPalettes(path);
    }
    // A missing picture or palette still leaves the record loaded.
    loaded = 1;
}

void LoadNetworkDotFaces(NetworkDotFaces& faces)
{
    // Empties the whole array first, so no old face is still held while new ones load.
    ReleaseNetworkDotFaces(faces);
    for (int32_t i = 0; i < kNetworkDotFaceCount; ++i) faces[size_t(i)].Load(i);
}

void ReleaseNetworkDotFaces(NetworkDotFaces& faces)
{
    for (CNetworkDotFace& face : faces) face.Free();
}
