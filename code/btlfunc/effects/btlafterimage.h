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
#include "code/btlfunc/effects/btlafterimagestate.h"

class CHARA_DATA;
class CJudraAnimPlayer;
class PLAYER_DATA;

// The aura record of player index 0-3 of the current battle; null above.
PC_EXTRA_DATA* GetPcExtraData(int index);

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
