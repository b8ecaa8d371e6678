// The profile screen's display record: the qualification rule, the kind codes and the most played
// character.
#include "code/scene/networkmenucs/resources/cards/profileboardrecord.h"

#include <gtest/gtest.h>

#include "network/profile/networkprofile.h"

namespace {

TEST(ProfileBoardRecord, QualificationRule)
{
    // Both sides of the thresholds: 150 asks for 2 x 15 = 30, so 30 passes and 29 fails, while 99
    // still falls under the flat minimum of 20.
    const struct {
        int64_t first, second;
        bool qualifies;
    } cases[] = {{0, 5, false}, {30, 150, true}, {29, 150, false}, {20, 99, true}, {19, 99, false}};
    for (const auto& c : cases) EXPECT_EQ(ProfileQualifies(c.first, c.second), c.qualifies) << c.first << "/" << c.second;
}

TEST(ProfileBoardRecord, KindCodes)
{
    const int32_t expected[5] = {3, 2, 1, 4, 5};
    for (int32_t kind = 0; kind < 5; ++kind) EXPECT_EQ(ProfileKindCode(kind), expected[kind]);
    // One below and one past the table, where the range check has to answer before the lookup.
    EXPECT_EQ(ProfileKindCode(-1), 0);
    EXPECT_EQ(ProfileKindCode(5), 0);
}

TEST(ProfileBoardRecord, MostPlayedTakesTheFirstOnATieAndTheExtraSlotWhenItLeads)
{
    CNetworkPlayerProfile profile;
    const auto play = [&](int c, uint32_t n) { profile.stored.versusStats[c].played[kProfileTotalIndex] = n; };
    // The scan runs upward and replaces its best on a strictly higher count, so 9 cannot displace
    // 4 at ten matches each.
    play(4, 10);
    play(9, 10);
    EXPECT_EQ(MostPlayedCharacter(profile), 4);
    play(kProfileRandomIndex, 10);
    EXPECT_EQ(MostPlayedCharacter(profile), 4) << "the extra slot only when it has more";
    play(kProfileRandomIndex, 11);
    EXPECT_EQ(MostPlayedCharacter(profile), kProfileRandomIndex);

    CNetworkProfileBoardRecord record;
    // With 50 matches the flat minimum applies, and 20 meets it exactly.
    profile.disconnectCount = 20;
    profile.matchCount = 50;
    record.Build(profile, 4, true, false);
    EXPECT_EQ(record.kindCode, 5);
    EXPECT_TRUE(record.qualified);
    EXPECT_EQ(record.updateTime, "") << "no update time yet";
}

}  // namespace
