// Dot faces: small pixel-art faces of characters 0-31 stored as 8-bit indexed BMP files, two per
// character (one per side), drawn as A8 index textures through the character's palettes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "code/scene/networkmenucs/resources/chara/avatarresource.h"

struct D3DTEX_ST;

// The layout the reader accepts: 14 + 40 header bytes, a 256-entry palette, then the pixel rows
// bottom row first, each padded to a multiple of 4 bytes, up to the end of the file.
constexpr uint32_t kDotFacePixelOffset = 1078;

class CDotFacePicture {
public:
    CDotFacePicture() = default;
    ~CDotFacePicture() { FreeData(); }
    CDotFacePicture(const CDotFacePicture&) = delete;
    CDotFacePicture& operator=(const CDotFacePicture&) = delete;

    // Frees the picture, reads the file whole, parses it and builds the texture; false for a
    // missing or short file, or one too small for its own sizes (the picture stays empty).
    bool Load(const char* path);
    // Fills headers, palette and pixels; false (picture empty) when the image cannot hold a
    // positive width x height at the 4-byte stride after the palette.
    bool Parse(std::span<const uint8_t> image);
    void CreateTexture();
    void FreeData();
    void Reset();

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    [[nodiscard]] int32_t Stride() const { return (width_ + 3) & ~3; }
    // Red, green, blue, the file entry's fourth byte.
    [[nodiscard]] const std::array<uint8_t, 1024>& Palette() const { return palette_; }
    // Index rows top-down at the stride.
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const { return pixels_; }
    [[nodiscard]] D3DTEX_ST* Texture() const { return texture_; }

private:
    std::vector<uint8_t> image_;
    int32_t width_ = 0, height_ = 0;
    std::array<uint8_t, 1024> palette_{};
    std::vector<uint8_t> pixels_;
    D3DTEX_ST* texture_ = nullptr;
};

struct CNetworkDotFace {
    uint8_t created = 0;
    uint8_t loaded = 0;
    int32_t charaNo = -1;
    CDotFacePicture face1P, face2P;
    std::unique_ptr<CNetworkAvatarData> palettes;

    void Load(int32_t chara);
    void Free();
};

constexpr int32_t kNetworkDotFaceCount = 32;
using NetworkDotFaces = std::array<CNetworkDotFace, kNetworkDotFaceCount>;

void LoadNetworkDotFaces(NetworkDotFaces& faces);
void ReleaseNetworkDotFaces(NetworkDotFaces& faces);
