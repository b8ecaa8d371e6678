// The battle rules: computer level, damage level, rounds to win, timer speed and the system voice,
// filled for each battle from the options and the mode; and the computer opponent's level for the
// running battle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct BTL_RULES {
    static constexpr size_t kStateSize = 20;

    int32_t comLevel = 2;
    int32_t damageLevel = 2;
    int32_t roundsToWin = 2;
    int32_t timeSpeed = 2;
    int32_t systemVoiceId = -1;

    void Reset() { *this = BTL_RULES{}; }
    // The four rule words for the current battle mode and play kind (the system voice stays); a
    // played replay's own rules then take their place.
    void SetFromMode();
    // The four rule words through the replay control: a recording keeps them, a playback puts
    // the replay's words in their place; otherwise nothing.
    void SyncWithReplay();
    // The five words big-endian; both answer 20, or 0 (nothing done) for a shorter buffer.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};
// The rules of the battle status.
BTL_RULES& GetBtlRules();

// The arcade variants' computer level (4 until a variant start sets it), a word of the battle status.
int32_t& SpecialComLevel();

// The computer level 0..4 of the running battle: the training menu's in training, the rules'
// level in other modes, a survival curve over the local side's wins, and in arcade and story the
// rules' level lowered by 1 on the first two stages.
int32_t GetComLevel();
