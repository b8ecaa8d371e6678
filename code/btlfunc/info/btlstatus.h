// The battle status: the one record of what kind of battle is fought. The mode front end writes
// the mode, the single-play kind, the local side and the rules into it; the battle, the HUD and the
// after-battle screens read it; the whole-battle image carries it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "code/btlfunc/info/btlrules.h"

// What kind of battle is fought (mode, single-play kind, local side, demo), the frame counters
// of the running battle and its rules.
struct BTL_STATUS {
    static constexpr size_t kImageSize = 156;
    static constexpr int32_t kNotPlaced = 12;

    int32_t frameAdvanced = 0;
    uint32_t stepCount = 0;     // battle steps since the match was set up
    uint32_t logicFrames = 0;   // steps that were not frozen
    uint32_t fightFrames = 0;   // of them, steps with the fighters free to move
    uint32_t liveFrames = 0;    // steps at full speed (round running, no slow-motion skip)
    int32_t demo = 0, demoCancelled = 0;
    int32_t hitMarker = 0;
    // Each battle slot's place in the two character orderings (12: not placed).
    std::array<int32_t, 12> orderFirst{12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    std::array<int32_t, 12> orderSecond{12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    int32_t battleBgm = 0;  // -1 the stage's own, -2 muted, else a BGM number
    int32_t localSide = 0;
    int32_t reserved = 0;
    int32_t battleMode = 0;  // 0 single, 1 versus, 2 versus the computer, 3 training, 4-5 lessons, 6 other
    int32_t playKind = -1;  // -1 none, 0 arcade, 1 training with arcade rules, 2-5 the other single plays
    int32_t requestedKind = -1;
    int32_t bossRush = 0, specialArcade = 0, specialComLevel = 4;
    int32_t stageTableId = -1, stage01Flag = 0;  // not in the image
    int32_t keepKind = 0, reserved2 = 0;
    int32_t inputDelay = 0;
    BTL_RULES rules;  // the match's rules (the damage pass reads the damage level)
    // The four training settings (air, down, throw and quick recovery), copied from the training
    // menu at the start of a training battle.
    std::array<int32_t, 4> trainingRecovery{};
    // The sides' fighting time read from an image of the former form, which kept it in the status
    // words; the image load moves it into the play records' stage points, where it lives now.
    std::array<uint32_t, 2> formerFightTime{};

    // Every field to its start value (play kind -1, stage table -1, rules 2, 2, 2, 2, -1); the
    // stage-01 flag, the reserved word and the training settings stay.
    void Reset();
    // The 156-byte big-endian image: the counters, the first six entries of each ordering
    // (interleaved), the mode words, the training settings and the rules. Both answer 156, or 0
    // (nothing done) for a shorter buffer; a load keeps the orderings' entries 6-11 and the
    // stage-table words.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
};

// The running program's battle status (that of the current battle).
BTL_STATUS& GetBtlStatus();
