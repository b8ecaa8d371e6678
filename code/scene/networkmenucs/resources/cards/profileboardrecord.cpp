/*
 * Turns a player's network profile into the values the profile screen displays. Build takes them
 * from the two rule functions, the character scan and the profile's own favourite search, and
 * assigns every field, so nothing of an earlier Build survives.
 */
#include "code/scene/networkmenucs/resources/cards/profileboardrecord.h"

#include <cstdio>

#include "network/profile/networkprofile.h"
#include "platform/system/rtctick.h"

bool ProfileQualifies(int64_t first, int64_t second)
{
    if (first == 0) return false;
    // The integer division drops the units before doubling: a second of 159 gives 15 and needs a
    // first of 30, the same as 150.
    if (second >= 100) return first >= 2 * (second / 10);
    return first >= 20;
}

int32_t ProfileKindCode(int32_t kind)
{
    static constexpr int32_t kCodes[5] = {3, 2, 1, 4, 5};
    return kind >= 0 && kind < 5 ? kCodes[kind] : 0;
}

int32_t MostPlayedCharacter(const CNetworkPlayerProfile& profile)
{
    const auto played = [&](int c) { return profile.stored.versusStats[c].played[kProfileTotalIndex]; };
    int32_t best = 0;
    for (int c = 1; c <= 26; ++c)
        if (played(c) > played(best)) best = c;
    if (played(kProfileRandomIndex) > played(best)) return kProfileRandomIndex;
    return best;
}

void CNetworkProfileBoardRecord::Build(const CNetworkPlayerProfile& profile, int32_t profileKind, bool ownProfile,
                                       bool replayItem)
{
    kindCode = ProfileKindCode(profileKind);
    own = ownProfile;
    qualified = ProfileQualifies(profile.disconnectCount, profile.matchCount);
    // Cleared first, so a profile without a cloud time shows no text instead of the previous one.
    updateTime.clear();
    if (profile.cloudTime != 0) {
        CRtcTick tick;
        tick.SetTime(profile.cloudTime);
        char text[32];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", tick.year, tick.month, tick.day, tick.hour,
                      tick.minute, tick.second);
        updateTime = text;
    }
    mostPlayed = MostPlayedCharacter(profile);
    busiest = profile.FindFavouriteChara();
    // A negative index means no favourite was found and must not reach the match count.
    busiestSum = busiest >= 0 ? profile.GetTotalMatches(busiest) : 0;
    replayItemShown = replayItem;
}
