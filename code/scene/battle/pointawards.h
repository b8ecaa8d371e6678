// The points an after-battle visit pays into the player's point wallet: versus wins, arcade
// stages, score attack by score, time attack by clear time, survival by wins, and the four bonus
// flags the battle leaves for the local player. The wallet stops at 999,999,999; the session's
// running total of earned points keeps growing.
#pragma once

#include <array>
#include <cstdint>

#include "code/playerresult/pointwallet.h"

// Everything an award depends on.
struct AFTER_BATTLE_AWARD_INPUT {
    int32_t playType = 0;  // 0 single player, 1-2 versus, 3 and up other play
    int32_t modeCode = 0;  // single player: 0 arcade, 2 score attack, 3 time attack, 4 survival
    bool hasWinner = false;
    bool lost = false;
    // Versus: 0 offline, 1 room session, 2 rank sub-kind 1, 3 rank sub-kind 2.
    int32_t versusKind = 0;
    bool replayPlayback = false, roomSpectator = false, cpuVsCpu = false, galleryPreview = false;
    std::array<bool, 4> bonus{};
    int32_t stageIndex = 0;
    int32_t survivalWins = 0;
    int32_t clearTime = 0;
    int64_t score = 0;  // the stored score before it is clamped
};

// What a visit's awards add up to beside the system record's point wallet they pay into: the
// session's running total, the points-earned counter of the single-player result screens and the
// settings' changed mark.
struct POINT_AWARD_TARGET {
    int64_t runningTotal = 0;
    int32_t pointsEarned = 0;
    bool settingsChanged = false;

    // Pays an amount into the wallet (capped there) and counts it.
    void Add(uint32_t amount);
    // Counts an amount the wallet has already been paid; returns it.
    int32_t Paid(int32_t amount);
};

// Stage bonus count (stage index + 1, 0 when lost) and the four flags.
struct ARCADE_AWARD_RECORD {
    int32_t stageCount = 0;
    std::array<bool, 4> bonus{};
};

int32_t AwardArcadePoints(POINT_AWARD_TARGET& target, const ARCADE_AWARD_RECORD& record);
// The score value is the stored score clamped to 0..999,999,999 times 100 (its low 32 bits).
int32_t AwardScoreAttackPoints(POINT_AWARD_TARGET& target, uint32_t scoreValue);
int32_t AwardTimeAttackPoints(POINT_AWARD_TARGET& target, int32_t clearTime);
uint32_t ScoreAttackValue(int64_t storedScore);
// 1, or 0 in the gallery preview (nothing paid).
int32_t AwardAfterBattlePoints(const AFTER_BATTLE_AWARD_INPUT& in, POINT_AWARD_TARGET& target);

// The lessons' fixed awards; each returns the points paid (0 pays nothing and changes nothing).
// Event points by kind 0-5: 150, 200, 300, 500, 50, 50; the second table by kind 0-4: 50, 100,
// 150, 200, 300; other kinds pay nothing.
int32_t AwardEventPoints(POINT_AWARD_TARGET& target, int32_t kind);
int32_t AwardEventPoints2(POINT_AWARD_TARGET& target, int32_t kind);
// Five or two times a count; a negative count pays a fixed 10,000.
int32_t AwardScorePointsX5(POINT_AWARD_TARGET& target, int32_t count);
int32_t AwardScorePointsX2(POINT_AWARD_TARGET& target, int32_t count);
