// A fighter's after-image trail and aura. The trail keeps copies of the fighter's recent sprites
// (position, facing, pattern and frame) and draws them behind it, fading with age or life. The
// aura is a pulsing coloured glow with small rising particles. Both belong to the fighter's player
// record and travel with its state image. Also the frame search by label the particles use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytestream.h"

class CHARA_DATA;
class CJudraAnimPlayer;
class PLAYER_DATA;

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

// The aura record of player index 0-3 of the current battle; null above.
PC_EXTRA_DATA* GetPcExtraData(int index);
constexpr int kAuraRecordCount = 4;

// The script requests on a player record (the owner player of the running object).
// Starts a trail: type -1 answers 0. A running type-1 trail set to type 1 again keeps its
// samples; anything else restarts it. A delay of 0 or less samples every frame (1).
int SetPlayerAfterImage(PLAYER_DATA& p, int type, int range, int delay, int blend, int32_t colour);
void ClearPlayerAfterImage(PLAYER_DATA& p);
// k = 0: as the clear; otherwise sampling stops while the samples fade by their own life.
void ClearPlayerAfterImageEx(PLAYER_DATA& p, int k);

struct AURA_SETTINGS {
    int32_t type = -1, time = 60, priorityType = 0;
    float power = 1.0f;
    int32_t blendMode = 0, delay = 60;
    uint32_t colour = 0xFF000000u, colourB = 0xFF000000u, charaColour = 0xFF000000u;
};
// Resets the aura, then (type not -1) stores the settings and steps it once: 1; 0 for type -1 or
// a player without an aura record.
int SetPlayerAura(PLAYER_DATA& p, const AURA_SETTINGS& s);
int ClearPlayerAura(PLAYER_DATA& p);

// One aura particle of the fighter: a common effect over the width of its push box.
void SpawnAuraParticle(CHARA_DATA& fighter);

// What the drawing shows of a pattern player: its frame and, when that frame tweens (its tween
// byte is set), the predicted next frame it blends toward, the next frame's share of the blend and
// the tween mode (1, or 3 when bit 7 of the frame's end flags is set). Everything else is 0.
struct FRAME_INFO {
    int32_t pattern = 0, frame = 0;
    uint8_t tween = 0;
    int32_t tweenPattern = 0, tweenFrame = 0;
    float blend = 0.0f;
    int32_t tweenMode = 0;
};
void GetFrameInfo(const CJudraAnimPlayer& player, FRAME_INFO& out);

// Index of the first frame of the pattern (< 0: the current one) in the object's data whose label
// is `label`; -1 when the data, the pattern or such a frame is missing.
int32_t FindFrameByLabel(const CHARA_DATA& o, int32_t pattern, int32_t label);

// 0xAARRGGBB from channels, each clamped to 0..255.
uint32_t ToArgb(int32_t a, int32_t r, int32_t g, int32_t b);
