/*
 * Marks achievements as done, unlocks them at the storefront at once or through an installed
 * deferral queue, counts battle starts, and edits the colour masks of the local player's record.
 * The marks, hooks and fallback counters are file-level state; a hook left null selects a default:
 * immediate unlocking, a default start state or the file's own two counter bytes. A mask change
 * alters the record block, so CalcLocalPlayerCheckWord belongs after the last one.
 */
#include "code/playerresult/playerunlocks.h"

#include "code/playerresult/playerresult.h"
#include "platform/storefront/storefront.h"

#include <array>
#include <cstddef>

namespace {

// Ids 0-26 are the achievements; the table keeps room for the records' own marks above them.
constexpr int32_t kAchievementCount = 64;

std::array<bool, kAchievementCount> g_done{};
AchievementDeferral g_deferral;
BattleStartState (*g_startState)() = nullptr;
uint8_t* (*g_counterStore)() = nullptr;
uint8_t g_ownCounters[2] = {};

bool IsAchievementId(int32_t id) { return id >= 0 && id < kAchievementCount; }

void MarkDone(int32_t id)
{
    if (IsAchievementId(id)) g_done[size_t(id)] = true;
}

uint8_t* Counters() { return g_counterStore != nullptr ? g_counterStore() : g_ownCounters; }

}  // namespace

void SetAchievementDeferral(const AchievementDeferral& deferral) { g_deferral = deferral; }

void UnlockAchievementNow(int32_t id)
{
    UnlockTrophy(id);
    MarkDone(id);
}

bool IsAchievementDeferring()
{
    return g_deferral.deferring != nullptr && g_deferral.queue != nullptr && g_deferral.deferring();
}

bool QueueDeferredAchievement(int32_t id)
{
    if (g_deferral.queue == nullptr) return false;
    g_deferral.queue(id);
    return true;
}

void UnlockAchievement(int32_t id)
{
    if (IsAchievementDeferring() && QueueDeferredAchievement(id)) {
        // Marked as soon as it is queued, so IsAchievementDone answers true without waiting for
        // the storefront unlock.
        MarkDone(id);
        return;
    }
    UnlockAchievementNow(id);
}

bool IsAchievementDone(int32_t id) { return IsAchievementId(id) && g_done[size_t(id)]; }

void ResetAchievementTable() { g_done.fill(false); }

void SetBattleStartStateSource(BattleStartState (*source)()) { g_startState = source; }
void SetBattleStartCounterStore(uint8_t* (*counters)()) { g_counterStore = counters; }

void CheckBattleStartAchievements(int32_t side, int32_t chara, int32_t callerKind)
{
    const BattleStartState s = g_startState != nullptr ? g_startState() : BattleStartState{};
    if (s.demoBattle || s.replayPlayback) return;
    bool counts = false;
    if (s.onlineProfileMode) {
        if (s.localSide < 0 || side == s.remoteSide) return;
        // The unlocks come before the callerKind test, so a call of either kind can earn them;
        // noSave holds back the unlocks only, not the counting.
        if (!s.noSave) {
            if (s.onlineMatchKind == 1 && s.rankSubMode == 1) UnlockAchievement(24);
            else if (s.onlineMatchKind == 2) UnlockAchievement(25);
        }
        counts = true;
    } else {
        counts = s.versusPlay && s.selectSideByte == 0;
    }
    if (s.singleArcadeOrTimeAttack || s.scoreAttackOrSurvival) counts = true;
    else if (s.networkSettingsApplied) return;
    // A start that counts is taken only from kind 1 and any other only from kind 0, so calls of
    // both kinds in the same state move a counter once.
    if (callerKind != (counts ? 1 : 0)) return;
    if (s.trainingBattle || s.tutorialOrSkillTraining) return;
    uint8_t& counter = Counters()[chara == 3 || chara == 5 || chara == 6 || chara == 9 ? 0 : 1];
    // Stops at 255 instead of wrapping to 0.
    if (counter < 255) ++counter;
}

uint32_t GetCharaColorMask(int32_t row)
{
    if (row < 0 || row >= CPlayerResult::kCharaCount) return 0;
    return GetLocalPlayerResult().Word(record_block::kColourMasks + 4 * size_t(row));
}

void SetCharaColorMaskBit(int32_t row, int32_t bit)
{
    // A bit outside 0-31 would make the shift undefined. Row 2 with bit 5 changes the word at 5456
    // + 8 = 5464 and makes colour 15 available.
    if (row < 0 || row >= CPlayerResult::kCharaCount || bit < 0 || bit >= 32) return;
    CPlayerResult& r = GetLocalPlayerResult();
    const size_t at = record_block::kColourMasks + 4 * size_t(row);
    r.SetWord(at, r.Word(at) | 1u << bit);
}

void CalcLocalPlayerCheckWord()
{
    CPlayerResult& r = GetLocalPlayerResult();
    r.SetWord(record_block::kCheckWord, r.CalcCheckWord());
}
