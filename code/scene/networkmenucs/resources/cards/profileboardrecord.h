// What the profile screen shows beside the player information panel, rebuilt every frame while the
// profile is shown: the kind code of the profile, whether the player qualifies for the counter mark,
// the last update time, the most played character and the character with the most matches over all
// kinds, and whether the replay item is offered.
#pragma once

#include <cstdint>
#include <string>

class CNetworkPlayerProfile;

struct CNetworkProfileBoardRecord {
    int32_t kindCode = 0;
    bool own = false;
    bool qualified = false;
    std::string updateTime;
    int32_t mostPlayed = -1;
    int32_t busiest = -1;
    uint64_t busiestSum = 0;
    bool replayItemShown = false;

    // The record of a profile opened with the given kind (0-4).
    void Build(const CNetworkPlayerProfile& profile, int32_t profileKind, bool ownProfile, bool replayItem);
};

// The qualification rule over the profile's two counters: none without a first counter; from 100
// of the second, at least 2 x (second / 10) of the first; below, at least 20.
[[nodiscard]] bool ProfileQualifies(int64_t first, int64_t second);
// The code shown for profile kinds 0-4: 3, 2, 1, 4, 5 (0 for any other kind).
[[nodiscard]] int32_t ProfileKindCode(int32_t kind);
// The first of the 27 characters with the most rank matches; the extra slot 28 when it has more.
[[nodiscard]] int32_t MostPlayedCharacter(const CNetworkPlayerProfile& profile);
