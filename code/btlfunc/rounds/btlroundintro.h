// The record of the intro that opens every round (the scene's battle intro steps it): its state,
// the fade and the music switches. It travels with the battle state; each battle holds its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct BATTLE_INTRO {
    static constexpr size_t kStateSize = 36;
    static constexpr int32_t kOver = 14;

    int32_t state = 0;
    int32_t entered = 1;
    int32_t counter = 0;
    int32_t fadeKind = 0;   // 0 from black, 10 towards black, 11 from black over the screen size
    int32_t fadeValue = 0;  // 0-10000
    int32_t heldFrames = 0;
    int32_t fadeStep = 333;
    int32_t bgmChanged = 0;
    int32_t startBgm = 0;

    // State 0 with a fade from 0 (fromZero) or from 10000; the fast-forward flag cleared.
    void Reset(bool fromZero = true);
    void StartFade(bool fromZero, int32_t frames, int32_t kind);
    [[nodiscard]] bool IsFadeDone(int32_t holdFrames) const;
    void Enter(int32_t next);

    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};

// Clears the current battle's fast-forward flag; nothing when no battle is current (the battle
// defines it, in btlrecordaccess.cpp).
void EndBattleFastForward();
