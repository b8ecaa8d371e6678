// The record of a battle object's ribbon (btllineprim.h): its ring of recent positions and the
// strip built through them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "librariesandsdks/dxtools/formats/jud6files_player.h"

// Positions in 1/128 pixel; the target is a spring target (kinds 1, 3, 4) or a velocity (kind 2).
struct LINE_POINT {
    int32_t x = 0, y = 0, z = 0;
    int32_t tx = 0, ty = 0;
    int32_t spare = 0;
};

// One quad of the strip: four corners (x, y in 1/128 pixel: start left, start right, end left,
// end right) and the texture coordinate along the strip at its start and end.
struct LINE_QUAD {
    std::array<float, 8> corners{};
    float u0 = 0.0f, u1 = 0.0f;
};

struct LINE_PRIM_SETTINGS {
    int32_t type = 0, drawType = 0, delay = 2;
    float width = 8.0f;
    int32_t pattern = -1, parts = -1, uv = 0, wrap = 0;
};

class LINE_PRIM_LIST {
public:
    // The ring size a script may ask for: at least 1, at most this.
    static constexpr int32_t kMaxDelay = 256;

    LINE_POINT head;
    std::vector<LINE_POINT> ring;
    std::vector<uint8_t> present;  // slot holds a point
    int32_t headIndex = 0;
    int32_t pointCount = 0;
    float width = 8.0f;
    int32_t kind = 0;
    std::array<int32_t, 5> params{};
    int32_t drawType = 0, pattern = -1, parts = -1;
    int32_t drawLayer = 0;
    int32_t uv = 0, wrap = 0;
    const CJudraData* data = nullptr;
    CJudraAnimPlayer player;
    float totalLength = 0.0f;
    int32_t segmentCount = 0;
    uint8_t shaped = 0;
    // The picture the strip is drawn with: an image of the data set's sprite container (-1: none,
    // the strip is drawn untextured) and how it is laid over the scene (1 with its alpha, 2 added).
    int32_t textureKind = 0;
    int32_t sourceImage = -1;
    int32_t blend = 1;

    void Clear();
    void Release();
    // The ring size, held within 1..kMaxDelay; answers whether the asked size was kept.
    bool Resize(int32_t delay);
    void SetHead(const LINE_POINT& pt);
    void Step();
    // Picks the picture: with a non-zero draw type the fixed image "parts", with draw type 0 the
    // image of the ribbon's current animation frame when that frame's first layer is an image.
    void ResolveTexture();
    // The strip's quads at the camera zoom (nothing unless a segment of 1 pixel or more exists and
    // the total length is at least 1 pixel). `span` is the texture's length along the strip.
    std::vector<LINE_QUAD> BuildStrip(float zoom, float span) const;

    // The point i slots behind the newest (0: newest); null when that slot is empty.
    const LINE_POINT* Point(int32_t back) const;

private:
    void Push();
};
