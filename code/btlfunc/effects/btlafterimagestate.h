// The records of a fighter's after-image trail and aura: the trail's samples kept in its player
// record, and the battle's aura records (one per player index). The trail and aura themselves
// are in btlafterimage.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytestream.h"

// One past sprite of the trail.
struct AFTERIMAGE_SAMPLE {
    int32_t x = 0, y = 0;  // world position, 1/128 pixel
    uint8_t facing = 0;
    int16_t life = 0;
    int16_t mode = 0, range = 0;
    uint8_t blend = 0;
    uint8_t layerMask = 0;
    int32_t colour = -1;
    int16_t pattern = 0, tweenPattern = 0, frame = 0, tweenFrame = 0;
};

// What one after-image draw hands the frame drawer.
struct AFTERIMAGE_DRAW {
    int32_t age = 0;  // 0 for the newest sample
    int16_t pattern = 0, frame = 0, tweenPattern = 0, tweenFrame = 0;
    int32_t x = 0, y = 0;  // world position, 1/128 pixel
    bool mirrored = false;
    uint32_t argb = 0;
    int32_t blendKind = 1;
    uint32_t maskKey = 0;
};

class AFTERIMAGE_RECORDER {
public:
    static constexpr size_t kMaxSamples = 60;
    static constexpr size_t kHeadBytes = 23;
    static constexpr size_t kSampleBytes = 29;

    AFTERIMAGE_RECORDER() { samples.reserve(kMaxSamples); }

    uint32_t owner = 0;  // the fighter's object id; 0: none
    int32_t frameCount = 0;
    int16_t mode = -1;
    uint8_t blend = 0;
    int32_t colour = -1;
    int16_t range = 0;
    int16_t delay = 0;
    int32_t reserved = 0;
    std::vector<AFTERIMAGE_SAMPLE> samples;  // oldest first

    // Once per frame for the fighter: ages the samples and takes a new one at the mode's rhythm.
    void Capture();
    // The samples to draw, newest first, with their colours; nothing when empty. Sets a range
    // below 1 to 1.
    std::vector<AFTERIMAGE_DRAW> Draw();

    // Trail off: delay and blend 0, frame count 0, mode -1, samples emptied (colour kept).
    void Restart();

    size_t ImageSize() const { return kHeadBytes + kSampleBytes * samples.size(); }
    template <class Writer> void SaveState(Writer& out) const;
    // False for a short image or a sample count above 60 (the recorder is then unchanged).
    bool LoadState(bytes::ByteReader& in);
};

// The aura of a fighter (records for player indices 0-3 only).
class PC_EXTRA_DATA {
public:
    static constexpr size_t kImageBytes = 100;

    uint32_t owner = 0;  // the fighter's object id
    int32_t frameCount = 0;
    int32_t mode = -1;
    int32_t blendMode = 0;
    int32_t time = 0;
    int32_t period = 60;
    float power = 1.0f;
    float currentPower = 0.0f;
    uint32_t currentColour = 0;
    int32_t drawPriority = 0;
    int32_t priorityType = 0;
    // Set while the two off-screen targets exist (they belong to the drawing, not the battle: a
    // load keeps the live flag).
    int32_t targetsCreated = 0;
    float pulsePhase = 0.0f;
    int32_t flip = 0;
    std::array<float, 4> colourA{1, 0, 0, 0};  // alpha, red, green, blue in 0..1
    std::array<float, 4> colourB{1, 0, 0, 0};
    std::array<float, 4> charaColour{1, 0, 0, 0};

    // Everything back to its reset values; owner and targets stay.
    void Reset();
    // Once per frame for the fighter: ends the aura at its time, pulses strength and colour,
    // spawns a particle every sixth frame.
    void Update();
    template <class Writer> void SaveState(Writer& out) const;
    // The live targets-created flag is kept. False for a short image (record unchanged).
    bool LoadState(bytes::ByteReader& in);
};

constexpr int kAuraRecordCount = 4;
