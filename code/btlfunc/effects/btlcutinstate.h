// The cut-in requests and the blackout over them (btlcutin.h) as the battle holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/effects/btlcutinblackout.h"

struct CUTIN_REQUEST {
    int32_t pending = 0;
    int32_t changed = 0;
    int32_t ended = 1;
    int32_t sequence = -1;
    int32_t player = 0;
    int32_t kind = 0;  // 0 full darkness, 1 half, 255 always in front
    int32_t phase = 0;  // 0 fade-in, 1 hold, 2 fade-out, 3 ended
    int32_t fadeIn = 6, hold = 60, fadeOut = 6;
    int32_t left = 6;
    uint32_t colour = 0xFF000000u;
    int32_t blend = 0;
    std::string name;
    int32_t effectOption = 1;
    float alpha = 0.0f;
    float progress = 0.0f;

    // The start values with the next sequence number of the battle; the request stays ended
    // until started.
    void Init(int32_t player);
    void InitDefault();
    void Start();
    int32_t EnterPhase();
    // True when the phase changed since the previous update.
    bool Update();
    float PhaseProgress() const;
    int32_t PhaseLength() const;
    int32_t NextPhase();
    // The hold shortened to at most 30 frames, or skipped when not yet reached.
    void Finish();
    // The fill colour with the current darkness as its alpha.
    uint32_t DrawColour() const;
};

// The current battle's request sequence counter (part of the battle state).
int32_t& CutInSequenceCounter();

// Index of the request to draw; -1 for an empty list.
int SelectFrontCutInRequest(const std::vector<CUTIN_REQUEST>& requests);

// What the blackout asks of the battle's request record: the front request, a fresh fade record
// (the next sequence number, kind 100-102) and the per-round fade reset (envelope 6/60/6, phase 0
// entered, alpha and hold factor 0, flags cleared, finished).
struct CutInRequestRules {
    static int Select(const std::vector<CUTIN_REQUEST>& requests) { return SelectFrontCutInRequest(requests); }
    static CUTIN_REQUEST NewFade(int32_t kind);
    static void ResetFade(CUTIN_REQUEST& fade);
};

// The HUD's blackout over the battle's requests: its request list, the three fade records and its
// state words are battle state (in the whole-battle image); its animations are loaded per battle.
using CBtlCutInBlackOut = CutInBlackOutT<CUTIN_REQUEST, CutInRequestRules>;
