/*
 * Turns a battle's result into points by play type and mode, and keeps the target's counters in
 * step with the wallet. Amounts arrive in two ways: Add pays the wallet itself and then counts,
 * while the other awards let a wallet call pay first and hand its result to Paid, which only
 * counts. AwardAfterBattlePoints chooses the awards and adds the single-player sum to
 * pointsEarned.
 */
#include "code/scene/battle/pointawards.h"

#include <algorithm>
#include <climits>

// Both caps are applied before the cast, so a huge unsigned amount cannot turn negative.
void POINT_AWARD_TARGET::Add(uint32_t amount)
{
    AddWalletPoints(int32_t(std::min<uint32_t>(amount, kPointWalletMax)));
    Paid(int32_t(std::min<uint32_t>(amount, INT32_MAX)));
}

int32_t POINT_AWARD_TARGET::Paid(int32_t amount)
{
    // Zero or less leaves the total and the changed mark alone but is still returned, so callers
    // can sum it.
    if (amount > 0) {
        runningTotal += amount;
        settingsChanged = true;
    }
    return amount;
}

namespace {
// The result bonus of the four flags alone (100, 100, 50, 50), no stage counted.
int32_t PayBonusFlags(POINT_AWARD_TARGET& target, const std::array<bool, 4>& bonus)
{
    return target.Paid(AwardResultBonus(RESULT_BONUS_RECORD{0, 0, 0, bonus[0], bonus[1], bonus[2], bonus[3]}));
}
}  // namespace

int32_t AwardArcadePoints(POINT_AWARD_TARGET& target, const ARCADE_AWARD_RECORD& record)
{
    const std::array<bool, 4>& b = record.bonus;
    return target.Paid(AwardResultBonus(RESULT_BONUS_RECORD{0, 0, record.stageCount, b[0], b[1], b[2], b[3]}));
}

uint32_t ScoreAttackValue(int64_t storedScore)
{
    const int64_t clamped = std::clamp<int64_t>(storedScore, 0, kPointWalletMax);
    // The cast keeps the low 32 bits: 50,000,000 gives 5,000,000,000, which becomes 705,032,704.
    return uint32_t(uint64_t(clamped) * 100u);
}

int32_t AwardScoreAttackPoints(POINT_AWARD_TARGET& target, uint32_t value)
{
    return target.Paid(AwardScorePoints(value));
}

int32_t AwardTimeAttackPoints(POINT_AWARD_TARGET& target, int32_t clearTime)
{
    // A negative time counts as 0; cast directly, -1 would become 4,294,967,295.
    return target.Paid(AwardClearTimePoints(uint32_t(std::max(clearTime, 0))));
}

int32_t AwardAfterBattlePoints(const AFTER_BATTLE_AWARD_INPUT& in, POINT_AWARD_TARGET& target)
{
    if (in.galleryPreview) return 0;
    if (in.playType == 1 || in.playType == 2) {
        if (!in.hasWinner || in.replayPlayback || in.roomSpectator || in.cpuVsCpu) return 1;
        // Kind 0 pays a flat 500 and ignores the flags. No versus path touches pointsEarned.
        if (in.versusKind == 0) {
            target.Add(500);
            return 1;
        }
        target.Add(in.versusKind == 2 ? 1000 : 500);
        PayBonusFlags(target, in.bonus);
        return 1;
    }
    if (in.playType != 0) return 1;
    int32_t earned = 0;
    switch (in.modeCode) {
    case 0:
        // Stage index 2 counts 3 stages; a loss counts none but still pays the flags.
        earned = AwardArcadePoints(target, ARCADE_AWARD_RECORD{in.lost ? 0 : in.stageIndex + 1, in.bonus});
        break;
    case 2:
        earned = PayBonusFlags(target, {in.bonus[0], in.bonus[1], false, false});
        earned += AwardScoreAttackPoints(target, ScoreAttackValue(in.score));
        break;
    case 3:
        // Time attack pays 140 for each of the first two flags.
        for (size_t i = 0; i < 2; ++i) {
            if (!in.bonus[i]) continue;
            target.Add(140);
            earned += 140;
        }
        if (!in.lost) earned += AwardTimeAttackPoints(target, in.clearTime);
        break;
    case 4:
        if (!in.lost) {
            // Four wins give (4 + 1) * 10 + 200 = 250.
            const uint32_t amount = uint32_t((in.survivalWins + 1) * 10 + 200);
            target.Add(amount);
            earned += int32_t(amount);
        }
        earned += PayBonusFlags(target, {in.bonus[0], in.bonus[1], false, false});
        break;
    default:
        return 1;
    }
    target.pointsEarned += earned;
    return 1;
}

// The lessons' awards are the wallet's fixed awards, counted for the lesson's save mark.
int32_t AwardEventPoints(POINT_AWARD_TARGET& target, int32_t kind) { return target.Paid(AwardEventPoints(kind)); }

// The one-argument call picks the wallet's overload, so this does not recurse.
int32_t AwardEventPoints2(POINT_AWARD_TARGET& target, int32_t kind) { return target.Paid(AwardEventPoints2(kind)); }

int32_t AwardScorePointsX5(POINT_AWARD_TARGET& target, int32_t count) { return target.Paid(AwardScorePointsX5(count)); }

int32_t AwardScorePointsX2(POINT_AWARD_TARGET& target, int32_t count) { return target.Paid(AwardScorePointsX2(count)); }
