// The public profile of one player as the online screens show it: the download state, name and
// comment, card values, totals and one block per character with its counts against every
// opponent. The replay board writes one in for the profile it shows; the player information panel
// copies it out, clamps the counters and builds its pages from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/profile/networkprofile.h"

// Download states of the shown profile.
enum : int32_t { kProfileDownloading = 2, kProfileFailed = 3, kProfileRefused = 4, kProfileReady = 5 };

struct CNetworkProfileCharaBlock {
    int32_t character = 0;
    uint32_t rating = 0;
    // Per opponent character: matches played, matches won and the best winning streak.
    uint32_t played[kProfileCharas] = {};
    uint32_t won[kProfileCharas] = {};
    uint32_t bestStreak[kProfileCharas] = {};
    uint32_t totalPlayed = 0;
    uint32_t totalWon = 0;
    uint8_t hasPlay = 0;
    uint32_t longestStreak = 0;
    CNetworkCharaRecord record;
    CNetworkRecentResults recent;
    uint32_t monthPlayed = 0;
    uint32_t monthWon = 0;
};

struct CNetworkProfileSummary {
    static constexpr int32_t kPointLimit = 99999999;
    static constexpr uint32_t kCountLimit = 999999;
    static constexpr uint32_t kSmallCountLimit = 999;

    int32_t downloadState = 0;
    int32_t kind = 0;
    int32_t cardValues[4] = {};
    uint8_t shownKinds[3] = {};
    int32_t favourite = -1;
    uint64_t accountId = 0;
    int32_t points = 0;
    // Rank matches and their wins, the other two kinds of matches, the most played character's.
    uint32_t matches = 0;
    uint32_t wins = 0;
    uint32_t otherMatches = 0;
    uint32_t thirdMatches = 0;
    uint32_t favouriteMatches = 0;
    // The rank, a small count shown with at most three digits.
    uint32_t rank = 0;
    std::string name;
    std::string comment;
    std::array<CNetworkProfileCharaBlock, kProfileCharas> blocks{};
    int32_t blockCount = 0;

    // The cleared summary: values 0, the favourite -1, strings empty, block i for character i.
    CNetworkProfileSummary();
    void Reset() { *this = CNetworkProfileSummary(); }
    // The summary of a profile with the given download state.
    void BuildFrom(const CNetworkPlayerProfile& profile, int32_t state);
    // Points to 0..99,999,999, counts to 999,999, small counts to 999, in the totals and in every
    // character block.
    void ClampCounts();
};
