/*
 * Pays the points a player earns after battles and events into a wallet. Each award function picks
 * an amount from its inputs and passes it to POINT_AWARD_TARGET::Add, which changes the balance
 * and marks the settings as changed. AwardAfterBattlePoints chooses the award by play type and
 * mode, and for single modes also adds the sum to pointsEarned. The event and score functions at
 * the end only return what they paid.
 */
#include "code/scene/pointawards.h"

#include <algorithm>
#include <span>

// The sum is formed in 64 bits so that it cannot wrap before it is cut to kPointWalletMax. Without
// a wallet pointer the amount goes to AddWalletPoints instead. runningTotal grows by the full
// amount even when the wallet is already full.
void POINT_AWARD_TARGET::Add(uint32_t amount)
{
    if (wallet != nullptr) *wallet = uint32_t(std::min<uint64_t>(uint64_t(*wallet) + amount, kPointWalletMax));
    else AddWalletPoints(int32_t(std::min<uint32_t>(amount, kPointWalletMax)));
    runningTotal += amount;
    settingsChanged = true;
}

namespace {
// 100, 100, 50, 50 for the four flags (the first two amounts given).
int32_t PayBonusFlags(POINT_AWARD_TARGET& target, const std::array<bool, 4>& bonus, uint32_t first, uint32_t second)
{
    int32_t paid = 0;
    // Only the first two amounts vary by mode. With 100 and 100, all four flags together pay 300.
    const uint32_t amounts[4] = {first, second, 50, 50};
    for (size_t i = 0; i < 4; ++i) {
        if (!bonus[i]) continue;
        target.Add(amounts[i]);
        paid += int32_t(amounts[i]);
    }
    return paid;
}
}  // namespace

// The flat 300 needs at least one stage, but the bonus flags are paid even with a stage count of
// 0.
int32_t AwardArcadePoints(POINT_AWARD_TARGET& target, const ARCADE_AWARD_RECORD& record)
{
    int32_t paid = 0;
    if (record.stageCount > 0) {
        target.Add(300);
        paid += 300;
    }
    return paid + PayBonusFlags(target, record.bonus, 100, 100);
}

// Negative scores count as 0. A stored 260000, if within the wallet limit, becomes 26000000, which
// AwardScoreAttackPoints pays with 400.
uint32_t ScoreAttackValue(int64_t storedScore)
{
    const int64_t clamped = std::clamp<int64_t>(storedScore, 0, kPointWalletMax);
    return uint32_t(uint64_t(clamped) * 100u);
}

// Each further million adds 50 between the floor of 350 and the top of 600: 25999999 pays 350,
// 26000000 pays 400 and 30000000 pays 600.
int32_t AwardScoreAttackPoints(POINT_AWARD_TARGET& target, uint32_t value)
{
    uint32_t amount = 600;
    if (value <= 25'999'999u) amount = 350;
    else if (value <= 26'999'999u) amount = 400;
    else if (value <= 27'999'999u) amount = 450;
    else if (value <= 28'999'999u) amount = 500;
    else if (value <= 29'999'999u) amount = 550;
    target.Add(amount);
    return int32_t(amount);
}

// Lower times pay more, in steps of 600: 2999 pays 600, 3000 pays 550, 3600 pays 500, and from
// 5400 on it stays at 350.
int32_t AwardTimeAttackPoints(POINT_AWARD_TARGET& target, int32_t clearTime)
{
    uint32_t amount = 350;
    if (clearTime < 3000) amount = 600;
    else if (clearTime < 3600) amount = 550;
    else if (clearTime <= 4199) amount = 500;
    else if (clearTime <= 4799) amount = 450;
    else if (clearTime <= 5399) amount = 400;
    target.Add(amount);
    return int32_t(amount);
}

// The result is 0 only for a gallery preview. A 1 does not mean that points were paid: battles
// without a winner, replays and unknown modes return it too.
int32_t AwardAfterBattlePoints(const AFTER_BATTLE_AWARD_INPUT& in, POINT_AWARD_TARGET& target)
{
    if (in.galleryPreview) return 0;
    if (in.playType == 1 || in.playType == 2) {
        if (!in.hasWinner || in.replayPlayback || in.roomSpectator || in.cpuVsCpu) return 1;
        // Kind 0 pays its 500 without looking at the bonus flags. The versus branches leave
        // pointsEarned unchanged.
        if (in.versusKind == 0) {
            target.Add(500);
            return 1;
        }
        target.Add(in.versusKind == 2 ? 1000 : 500);
        PayBonusFlags(target, in.bonus, 100, 100);
        return 1;
    }
    if (in.playType != 0) return 1;
    int32_t earned = 0;
    switch (in.modeCode) {
    case 0:
        // A lost run is passed on as 0 stages, which drops the flat 300 and keeps the bonuses; a
        // win at stageIndex 0 counts as one stage.
        earned = AwardArcadePoints(target, ARCADE_AWARD_RECORD{in.lost ? 0 : in.stageIndex + 1, in.bonus});
        break;
    case 2:
        earned = PayBonusFlags(target, {in.bonus[0], in.bonus[1], false, false}, 100, 100);
        earned += AwardScoreAttackPoints(target, ScoreAttackValue(in.score));
        break;
    case 3:
        earned = PayBonusFlags(target, {in.bonus[0], in.bonus[1], false, false}, 140, 140);
        if (!in.lost) earned += AwardTimeAttackPoints(target, in.clearTime);
        break;
    case 4:
        if (!in.lost) {
            // The wins are counted from 0, so 0 pays 210 and 4 pays 250.
            const uint32_t amount = uint32_t((in.survivalWins + 1) * 10 + 200);
            target.Add(amount);
            earned += int32_t(amount);
        }
        earned += PayBonusFlags(target, {in.bonus[0], in.bonus[1], false, false}, 100, 100);
        break;
    default:
        return 1;
    }
    target.pointsEarned += earned;
    return 1;
}

namespace {
// Add takes an unsigned amount, so a negative one has to be stopped here or it would turn into a
// huge payment.
int32_t PayFixed(POINT_AWARD_TARGET& target, int32_t amount)
{
    if (amount <= 0) return 0;
    target.Add(uint32_t(amount));
    return amount;
}

// A kind outside the table pays nothing and returns 0. The sign is tested before the cast to
// size_t.
int32_t PayFromTable(POINT_AWARD_TARGET& target, std::span<const int32_t> table, int32_t kind)
{
    if (kind < 0 || size_t(kind) >= table.size()) return 0;
    return PayFixed(target, table[size_t(kind)]);
}

// A negative count pays a fixed 10000, whatever the factor; a count of 0 pays nothing.
int32_t PayMultiple(POINT_AWARD_TARGET& target, int32_t count, int32_t factor)
{
    return PayFixed(target, count < 0 ? 10000 : count * factor);
}
}  // namespace

int32_t AwardEventPoints(POINT_AWARD_TARGET& target, int32_t kind)
{
    static constexpr int32_t kTable[] = {150, 200, 300, 500, 50, 50};
    return PayFromTable(target, kTable, kind);
}

int32_t AwardEventPoints2(POINT_AWARD_TARGET& target, int32_t kind)
{
    static constexpr int32_t kTable[] = {50, 100, 150, 200, 300};
    return PayFromTable(target, kTable, kind);
}

int32_t AwardScorePointsX5(POINT_AWARD_TARGET& target, int32_t count) { return PayMultiple(target, count, 5); }

int32_t AwardScorePointsX2(POINT_AWARD_TARGET& target, int32_t count) { return PayMultiple(target, count, 2); }
