/*
 * Works out the values on a player's card from the chosen character's statistics, the match log or
 * the single-player bests. After an online match UpdateShownRecords turns the outcome into a
 * result for each side, passes both side profiles to EvaluateProfileAttribute and then refreshes
 * the local profile. The evaluation starts from the values already shown, replaces those its kind
 * can compute, and hands them to SetShownRecord, which writes the live and the stored copy. Recent
 * results are a 20-bit history, either rebuilt from the log or shifted by one match.
 */
#include "network/profile/shownrecords.h"

#include <algorithm>

// The local player's single-player bests, from the program's save data.
SinglePlayerBests& GetSinglePlayerBests()
{
    static SinglePlayerBests bests;
    return bests;
}

// Writes both copies together so that they cannot drift apart; a slot outside 0-2 is ignored.
void CNetworkPlayerProfile::SetShownRecord(int k, uint8_t kind, uint32_t value1, uint32_t value2, uint32_t value3)
{
    if (k < 0 || k > 2) return;
    shownKinds[k] = kind;
    stored.storedShownKinds[k] = kind;
    const uint32_t values[3] = {value1, value2, value3};
    for (int v = 0; v < 3; ++v) {
        shownValues[k][v] = values[v];
        stored.storedShownValues[k][v] = values[v];
    }
}

namespace {

// Two bits per match for the ten newest matches of the log, newest in bits 0-1.
uint32_t RecentBitsFromLog(const CNetworkMatchLog& log)
{
    constexpr int kYearField = 0;
    constexpr int kResultField = 10;
    uint32_t bits = 0;
    for (int j = 0; j < 10; ++j) {
        // A zero year marks a position without a match; its two bits stay 0.
        if (log.Line(kYearField).values[j] == 0) continue;
        const uint16_t result = log.Line(kResultField).values[j];
        // Results 0, 1 and 2 become codes 1, 2 and 3, which leaves 0 to mean "nothing known".
        // Newest first, 0, 1, 5, 2 gives 1 | 2 << 2 | 0 | 3 << 6 = 201.
        const uint32_t code = result <= 2 ? uint32_t(result) + 1 : 0;
        bits |= code << (2 * j);
    }
    return bits;
}

// Uses the same codes as the log version, but a draw arrives here as -1 and not as 2.
uint32_t ShiftInResult(uint32_t old, int result)
{
    const uint32_t code = result == 0 ? 1 : result == 1 ? 2 : result == -1 ? 3 : 0;
    // The mask keeps the nine newest results, so the tenth falls out and the history never
    // outgrows 20 bits. A draw on 0x55555 leaves 0x15555, shifts it to 0x55554 and ends as
    // 0x55557.
    return ((old & 0x3FFFF) << 2) | code;
}

}  // namespace

uint64_t EvaluateProfileAttribute(bool isLocal, int mode, int result, CNetworkPlayerProfile& profile)
{
    const CNetworkEntryRecord& entry = profile.entry;
    // -1 stands for no usable character; the range check protects the versusStats index below.
    const int c = entry.valid && entry.charaIndex >= 0 && entry.charaIndex < kProfileCharas ? entry.charaIndex : -1;
    const SinglePlayerBests& bests = GetSinglePlayerBests();
    for (int k = 0; k < 3; ++k) {
        const uint8_t kind = profile.shownKinds[k];
        uint32_t v[3] = {profile.shownValues[k][0], profile.shownValues[k][1], profile.shownValues[k][2]};
        const CharaVersusRow* row = c >= 0 ? &profile.stored.versusStats[c] : nullptr;
        switch (kind) {
        case kShownRating: v[0] = row ? row->rating : 0, v[1] = v[2] = 0; break;
        case kShownPlayedAndWon:
        case kShownPlayedAndWonAgain:
            v[0] = row ? row->played[kProfileTotalIndex] : 0;
            v[1] = row ? row->won[kProfileTotalIndex] : 0;
            v[2] = 0;
            break;
        case kShownPlayed: v[0] = row ? row->played[kProfileTotalIndex] : 0, v[1] = v[2] = 0; break;
        case kShownWon: v[0] = row ? row->won[kProfileTotalIndex] : 0, v[1] = v[2] = 0; break;
        case kShownRecentResults:
            // Without a character the history is cleared in every mode, even the one that
            // otherwise keeps it.
            if (c < 0) v[0] = 0;
            else if (mode == int(ShownResultMode::FromLog)) v[0] = RecentBitsFromLog(profile.matchLog);
            else if (mode == int(ShownResultMode::NewResult)) v[0] = ShiftInResult(v[0], result);
            v[1] = v[2] = 0;
            break;
        case kShownBestSurvival:
        case kShownBestScoreAttack:
        case kShownBestTimeAttack:
            // Leaving the switch here keeps the values the profile came with; they are still
            // written to the stored copy below.
            if (!isLocal) break;  // another player's single-player records are not known here
            v[0] = v[1] = v[2] = 0;
            if (kind == kShownBestSurvival) {
                v[0] = *std::max_element(std::begin(bests.survival), std::end(bests.survival));
            } else if (kind == kShownBestScoreAttack) {
                for (uint64_t score : bests.scoreAttack) v[0] = std::max(v[0], uint32_t(score & 0xFFFFFFFFu));
            } else {
                for (uint32_t time : bests.timeAttack) {
                    // Lower is better, but 0 means no record and must not win: 0, 300, 250 gives
                    // 250.
                    if (time != 0 && (v[0] == 0 || time < v[0])) v[0] = time;
                }
            }
            break;
        default: v[0] = v[1] = v[2] = 0; break;  // 0, 10 and unknown kinds show nothing
        }
        profile.SetShownRecord(k, kind, v[0], v[1], v[2]);
    }
    return uint64_t(profile.shownValues[2][0]) | uint64_t(profile.shownValues[2][1]) << 32;
}

void UpdateShownRecords(bool roomMatch, int onlineMode, int winningSide)
{
    // A room match rebuilds from the log, online mode 1 shifts the result in, and other modes
    // leave the history alone.
    const int mode = roomMatch ? 0 : onlineMode == 1 ? 1 : 2;
    for (int side = 0; side < 2; ++side) {
        // The same outcome seen from each side: with winningSide 1, side 0 gets 1 (lost) and side
        // 1 gets 0 (won).
        const int result = winningSide == -1 ? -1 : winningSide == side ? 0 : 1;
        EvaluateProfileAttribute(false, mode, result, GetSideProfile(side));
    }
    UpdateLocalShownRecords();
}

void UpdateLocalShownRecords()
{
    // Mode 0 reads the log, so the -1 is not used. The match must already be logged, or it is
    // missing from the rebuilt history.
    EvaluateProfileAttribute(true, 0, -1, GetLocalProfile());
}
