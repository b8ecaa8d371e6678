// What the screens read of a side's player record per character: the battle record, points and
// rank, the favourite colour, and the record's guild text. Kept beside the record block until the
// profile keeps them in its own tables.
#pragma once

#include <array>
#include <cstdint>

class CPlayerResult;

constexpr int32_t kCharaRecordCount = 64;

struct PlayerCharaRecord {
    uint16_t matches = 0;  // 0xFFFF: no record
    uint16_t wins = 0;
    int32_t points = 0;
    int32_t rank = -1;          // -1 none
    int32_t favouriteColor = 0; // the character's default colour, -1 none
    int32_t useCount = 0;
    // The character's single-play bests: score attack score, time attack time in frames (0 none),
    // survival wins; and whether the character was played in single play.
    uint64_t bestScore = 0;
    int32_t bestTime = 0;
    int32_t bestWins = 0;
    uint8_t singlePlayed = 0;
};

// The record of character 0..63 of side 0 or 1; any other character gives a scratch record that
// reads as empty (writes to it are dropped at the next call).
PlayerCharaRecord& GetSideCharaRecord(int32_t side, int32_t chara);
// Every side's character records back to empty.
void ResetSideCharaRecords();

// The side record's guild text (at most 63 characters) and its card base part (2: shown).
void SetSideGuildText(int32_t side, const char* text, int32_t state);
// The guild text when the base part is 2, else ""; never null.
const char* GetSideGuildText(int32_t side);
// The name shown for a side's record.
const char* GetSideDisplayName(int32_t side);
