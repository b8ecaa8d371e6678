// The traces battles and runs leave in the saved play records (play counts per character, clears
// that unlock characters, who beat whom, score-attack and survival totals, the finish count), the
// achievements of the score-attack, time-attack and survival modes, the statistics of ranked online
// matches, and the seen flags. The battle's end, the arcade ending and the result scenes call them.
#pragma once

#include <array>
#include <cstdint>

#include "code/btlfunc/world/btlservices.h"

struct ROUND_BOOKING;

// What the records read of the battle that just ended and of the run: the sides' battle records
// and the decided match's result.
struct BattleRecordWords {
    // The winning side; -1 on a draw.
    int32_t winner = -1;
    // Each side's record is valid (a side without a player has none).
    uint8_t sideValid[2] = {1, 1};
    int32_t sideCharacter[2] = {-1, -1};
    int32_t finishFlag = 0;
    int32_t progressWord = 0;
    int32_t endKind = 0;
    int32_t roundEndType = 0;
    // Per side: the progress word, the final score, the time-attack word, the survival count and
    // the 27 stage times (frames, 0 = no time) of a time-attack run.
    int32_t sideProgress[2] = {};
    int64_t finalScore[2] = {};
    int32_t timeAttackWord[2] = {};
    int32_t survivalCount[2] = {};
    std::array<std::array<int32_t, 27>, 2> stageTimes{};
    // The battle set-up's versus exclusion byte.
    uint8_t versusExclusion = 0;
};
BattleRecordWords& GetBattleRecordWords();

// Connects the player records to the battle: achievements wait in the deferred queue while the
// battle can roll back, the battle-start check reads the play that starts, and its two counters
// live in the system save data.
void InstallPlayerRecordHooks();

// Saved setting: while non-zero, nothing here unlocks an achievement.
uint8_t& AchievementOffByte();

// The sides' words from their battle records: character, progress (the stage reached), final
// score, time-attack word, survival wins and the stage times of a time-attack run.
void TakeBattleRecordWords();
// The play-record step when the first round's fight starts: a ranked online match starts its
// statistics.
void PlayRecordRoundStart();
// A decided round as the battle booked it (the winner, the finish kind as the end kind, a perfect
// round as the finish flag, the win type as the round-end type, the local side's stage as the
// progress): the battle-win records and a ranked match's result; once the match is decided, the
// push of its statistics.
void RecordRoundResult(const ROUND_BOOKING& booking);

// Adds 1 to the versus play count of the character when the side's play qualifies for `kind`
// (1 a network or versus play, 0 any other); nothing in a demo battle or a replay. True when
// counted.
bool CountCharacterPlay(int32_t side, int32_t character, int32_t kind);
// After a score-attack, time-attack or survival run: the totals and the mode achievements.
void CheckModeAchievements();
// At the end of every battle: the finish count, the beaten table and the best progress.
void RecordBattleWin();

// Statistics: during a battle that can roll back the change waits in the deferred queue (nothing
// happens when the queue is full); otherwise it is made at once.
void SetAchievementStat(int32_t index, uint16_t value);
void AddAchievementStat(int32_t index);
void AddAchievementStatValue(int32_t index, uint16_t value);

bool IsRankedOnlineMatch();
bool IsRemoteSideOrNoRemote(int32_t side);

void BeginOnlineMatchStats();
void RecordOnlineDamage(const OnlineDamageEvent& event, int32_t damage);
void RecordOnlineMatchResult();
void PushOnlineMatchStatistics();

// Seen flags: 800 rows of 64.
constexpr int32_t kSeenRows = 800, kSeenFlagsPerRow = 64;
void ClearSeenFlags();
void SetSeenFlag(int32_t row, int32_t bit);
[[nodiscard]] bool IsSeenFlagSet(int32_t row, int32_t bit);

// The finish count's byte in the statistics record of the system save data.
constexpr int kFinishCountByte = 209;
