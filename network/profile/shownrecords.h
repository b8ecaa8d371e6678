// The three records a player shows on the player card, computed from the online profile: each has
// a kind 0-10 and up to three values (rating, matches played and won, recent results, and the
// local player's best single-player records).
#pragma once

#include <cstdint>

#include "network/profile/networkprofile.h"

constexpr int kShownKindMax = 10;

// What a shown record shows (its kind byte, kept in the profile and sent to peers): nothing, the
// rating, matches played and won (twice), matches played, matches won, the recent results, and
// the local player's best survival, score attack and time attack; kind 10 shows nothing either.
enum ShownRecordKind : uint8_t {
    kShownNothing = 0,
    kShownRating = 1,
    kShownPlayedAndWon = 2,
    kShownPlayed = 3,
    kShownWon = 4,
    kShownPlayedAndWonAgain = 5,
    kShownRecentResults = 6,
    kShownBestSurvival = 7,
    kShownBestScoreAttack = 8,
    kShownBestTimeAttack = 9,
};
constexpr int kSinglePlayerCharas = 28;

// The local player's best single-player records per character, which kinds 7-9 show. The save
// data fills them; until it keeps them they are held here and stay zero.
struct SinglePlayerBests {
    uint32_t survival[kSinglePlayerCharas] = {};
    uint64_t scoreAttack[kSinglePlayerCharas] = {};  // only the low 32 bits count
    uint32_t timeAttack[kSinglePlayerCharas] = {};   // 0: no record
};
SinglePlayerBests& GetSinglePlayerBests();

// How kind 6 (recent results) is refreshed: rebuilt from the match log, a new result shifted in,
// or left as it is.
enum class ShownResultMode : int { FromLog = 0, NewResult = 1, Keep = 2 };

// Recomputes the three shown records (and their stored copies) of the profile. result: 0 won,
// 1 lost, -1 drawn (used by NewResult). Answers the last record's value1 | value2 << 32.
uint64_t EvaluateProfileAttribute(bool isLocal, int mode, int result, CNetworkPlayerProfile& profile);
// After an online match: side profiles 0 and 1 take the result, then the local profile is
// rebuilt from its log. winningSide -1 is a draw; onlineMode is the one-to-one mode word.
void UpdateShownRecords(bool roomMatch, int onlineMode, int winningSide);
void UpdateLocalShownRecords();
