/*
 * Flattens a player profile into the values the online screens read. BuildFrom starts from a
 * cleared summary, fills one block per character row and then takes the overall totals from the
 * finished blocks. It copies the counts as they are, so a caller that needs display limits calls
 * ClampCounts afterwards.
 */
#include "code/scene/networkmenucs/ranking/profilesummary.h"

#include <algorithm>
#include <cstring>

CNetworkProfileSummary::CNetworkProfileSummary()
{
    for (int32_t i = 0; i < kProfileCharas; ++i) blocks[size_t(i)].character = i;
}

void CNetworkProfileSummary::BuildFrom(const CNetworkPlayerProfile& profile, int32_t state)
{
    // Fields not set below, such as kind and comment, end up cleared instead of keeping an earlier
    // player's values.
    Reset();
    downloadState = state;
    std::copy(std::begin(profile.cardValues), std::end(profile.cardValues), cardValues);
    std::copy(std::begin(profile.shownKinds), std::end(profile.shownKinds), shownKinds);
    favourite = profile.FindFavouriteChara();
    accountId = profile.accountId;
    points = profile.stored.rankPoints;
    // A negative rank becomes 0 before the cast; -1 would otherwise turn into 4294967295.
    rank = uint32_t(std::max(profile.stored.rank, 0));
    // The name the profile carries, else the one stored with its records.
    const char* shown = profile.name[0] != '\0' ? profile.name : profile.stored.storedName;
    name.assign(shown, strnlen(shown, sizeof profile.name));
    // Opponent column 27 of each row, and row 27, hold the totals over all characters.
    for (int32_t c = 0; c < kProfileCharas; ++c) {
        const CharaVersusRow& row = profile.stored.versusStats[c];
        CNetworkProfileCharaBlock& block = blocks[size_t(c)];
        block.rating = row.rating;
        std::copy(std::begin(row.played), std::end(row.played), block.played);
        std::copy(std::begin(row.won), std::end(row.won), block.won);
        std::copy(std::begin(row.bestStreak), std::end(row.bestStreak), block.bestStreak);
        block.totalPlayed = row.played[kProfileTotalIndex];
        block.totalWon = row.won[kProfileTotalIndex];
        block.longestStreak = row.bestStreak[kProfileTotalIndex];
        block.monthPlayed = row.monthPlayed[kProfileTotalIndex];
        block.monthWon = row.monthWon[kProfileTotalIndex];
        block.hasPlay = block.totalPlayed != 0 ? 1 : 0;
        block.record = profile.charaRecords[c];
        block.recent = profile.recentResults[c];
    }
    // These read the totals block, so they have to come after the loop that fills it.
    matches = blocks[kProfileTotalIndex].totalPlayed;
    wins = blocks[kProfileTotalIndex].totalWon;
    otherMatches = profile.stored.kindTotals[kProfileTotalIndex][0];
    thirdMatches = profile.stored.thirdKindPlayed[kProfileTotalIndex];
    // Without a favourite the count stays 0. The 64-bit total is capped before the cast, so a huge
    // value cannot wrap round to a small one.
    if (favourite >= 0) favouriteMatches = uint32_t(std::min<uint64_t>(profile.GetTotalMatches(favourite), UINT32_MAX));
    blockCount = kProfileCharas;
}

// Each value is limited on its own, so after clamping the opponent counts need not add up to the
// total. The monthly counts, records and recent results are left as they are.
void CNetworkProfileSummary::ClampCounts()
{
    points = std::clamp(points, 0, kPointLimit);
    for (uint32_t* count : {&matches, &wins, &otherMatches, &thirdMatches, &favouriteMatches})
        *count = std::min(*count, kCountLimit);
    rank = std::min(rank, kSmallCountLimit);
    for (CNetworkProfileCharaBlock& block : blocks) {
        block.rating = std::min(block.rating, uint32_t(kPointLimit));
        block.totalPlayed = std::min(block.totalPlayed, kCountLimit);
        block.totalWon = std::min(block.totalWon, kCountLimit);
        block.longestStreak = std::min(block.longestStreak, kSmallCountLimit);
        for (int32_t o = 0; o < kProfileCharas; ++o) {
            block.played[o] = std::min(block.played[o], kCountLimit);
            block.won[o] = std::min(block.won[o], kCountLimit);
            block.bestStreak[o] = std::min(block.bestStreak[o], kSmallCountLimit);
        }
    }
}
