// What a player record copies of an online profile for an online match.
#include "code/main/playerrecordsources.h"

#include <gtest/gtest.h>

#include <memory>

#include "code/playerresult/playerresult.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"

namespace {

TEST(OnlineProfileView, CopiesTheCardInfoLinesAndPerCharacterCounts)
{
    auto profile = std::make_unique<CNetworkPlayerProfile>();
    profile->accountId = 76561190000000042ull;
    profile->cardValues[3] = 2;
    profile->shownKinds[1] = 10;
    profile->shownValues[1][2] = 77;
    profile->SetCharaRating(5, 61000);
    profile->stored.versusStats[5].played[9] = 4;
    profile->stored.versusStats[5].won[9] = 3;
    profile->stored.versusStats[27].played[28] = 12;  // the totals row against a random pick

    const OnlineProfileView v = MakeOnlineProfileView(*profile);
    EXPECT_EQ(v.accountId, 76561190000000042ull);
    EXPECT_EQ(v.cardParts[3], 2);
    EXPECT_EQ(v.infoLineKinds[1], 10);
    EXPECT_EQ(v.infoLineParams[1][2], 77);
    EXPECT_EQ(v.rating[5], 61000);
    EXPECT_EQ(v.rating[6], 0);
    EXPECT_EQ(v.matches[5][9], 4);
    EXPECT_EQ(v.wins[5][9], 3);
    EXPECT_EQ(v.matches[27][28], 12);
    EXPECT_STREQ(v.title, "");
}

// The win demo refreshes a side's info lines from that side's online profile only while the
// match session plays a network battle.
TEST(OnlineProfileView, AnOnlineBattleRefreshesTheSideRecordsInfoLines)
{
    InstallPlayerRecordSources();
    ResetSidePlayerRecords();
    CNetworkPlayerProfile& profile = GetSideProfile(1);
    const uint8_t kept = profile.shownKinds[0];
    profile.shownKinds[0] = 7;
    CPlayerResult& record = GetSidePlayerResult(1);
    record.RefreshOnlineInfoLines();
    EXPECT_EQ(record.GetInfoLineKind(0), 0) << "offline the record keeps its own lines";
    MatchStream& stream = GetMatchStream();
    stream.SetNetworkBattle();
    record.RefreshOnlineInfoLines();
    EXPECT_EQ(record.GetInfoLineKind(0), 7);
    stream.ClearNetworkBattle();
    profile.shownKinds[0] = kept;
    ResetSidePlayerRecords();
}

}  // namespace
