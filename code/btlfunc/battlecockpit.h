// The battle cockpit as the round intro and match preparation see it: whether it exists and is
// active, its mode (0 ordinary, 1 tutorial, 2 skill training), its round-start fade words and
// whether it shows. Its gauges and drawing are the HUD's.
#pragma once

#include <cstdint>

class CBattleCockpit {
public:
    // Hidden for the round start: fade state 2, slide factor 1, fade levels, frames and the two
    // ready bytes 0.
    void HideForRoundStart();
    // Shown at once (with force also while it is already fading in).
    void ShowImmediately(int32_t force);
    int LoadResources() { return 1; }

    int32_t active = 1;
    int32_t cockpitMode = 0;
    int32_t fadeState = 0;
    float slideFactor = 0.0f;
    int32_t fadeLevel = 0, fadeLevel2 = 0, fadeFrames = 0;
    uint8_t ready[2] = {};
    int32_t shown = 0;
};

// The global cockpit (null when none was created).
CBattleCockpit* GetBattleCockpit();
CBattleCockpit& CreateBattleCockpitObject();
void ReleaseBattleCockpit();
