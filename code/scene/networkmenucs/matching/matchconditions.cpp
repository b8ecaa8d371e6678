/*
 * Turns the condition menu's values and the local profile into the arguments of one Set call on
 * the shared rank-match search settings. The small helpers map single values and keep them in
 * range.
 */
#include "code/scene/networkmenucs/matching/matchconditions.h"

#include "network/match/matchsession.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"

int32_t ConnectionConditionIndex(int32_t option)
{
    static constexpr int32_t kLimitKinds[5] = {0, 4, 3, 2, 1};
    return option >= 0 && option < 5 ? kLimitKinds[option] : 0;
}

int32_t OwnClassValue(const CNetworkPlayerProfile& profile)
{
    const int32_t own = profile.GetRankClass();
    return own < 0 ? 0 : own;
}

// Both divisions drop the remainder: 1999 gives 999, then 99.
int32_t RatingClassInput(int32_t rating) { return (rating / 2) / 10; }

void ExportMatchConditions(MatchingKind kind, const MatchConditionValues& values)
{
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    const int32_t ownClass = OwnClassValue(profile);
    const CNetworkEntryRecord& entry = profile.entry;
    // An entry index outside the character range falls back to the total record, so the rating
    // lookup below stays within the table.
    const int32_t chara = entry.charaIndex >= 0 && entry.charaIndex < kProfileCharas ? entry.charaIndex : kProfileTotalIndex;
    // The opponent of the last match is left out of the search when item 5 asks for it.
    CNpAccountId lastOpponent;
    profile.GetLastOpponentId(&lastOpponent);
    CRankMatchSearchSettings& search = GetRankMatchSearchSettings();
    // Item 8 goes in ahead of item 7. The last opponent's id is passed whatever item 5 says, and
    // dataVersion is handed back its present value.
    search.Set(kind == MatchingKind::kRank ? 1 : 0, uint8_t(values.Item(1) != 0 ? 1 : 0), profile.regionCode,
               ConnectionConditionIndex(values.Item(4)), int32_t(profile.stored.versusStats[chara].rating), 0, ownClass, values.Item(2), values.Item(3), values.Item(6), values.Item(8), values.Item(7),
               values.Item(5) != 0 ? 1 : 0, 0, lastOpponent, search.dataVersion);
}
