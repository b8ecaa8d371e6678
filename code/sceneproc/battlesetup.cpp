/*
 * Works out the values a round starts with and a few drawing decisions. Most functions depend on
 * their arguments alone, so their rules can be checked without a battle. GetTrainingDummyCode,
 * ApplySurvivalHp and AddUnownedSlowMotion are the ones that work on the current battle, and the
 * first two pass its values through the plain rules.
 */
#include "code/sceneproc/battlesetup.h"

#include <algorithm>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlobjaction.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/savedata/trainingsetting.h"

void NormalizePercentages(std::array<int32_t, 4>& values)
{
    int32_t sum = 0;
    for (int32_t v : values) sum += v;
    if (sum == 100) return;
    if (sum == 0) {
        values[0] = 100;
        return;
    }
    const float scale = 100.0f / float(sum);
    int32_t total = 0, last = -1;
    for (int i = 0; i < 4; ++i) {
        if (values[size_t(i)] == 0) continue;
        // The conversion cuts fractions: {1, 1, 1, 0} becomes 33 three times, and the last
        // non-zero entry is then raised to 34. The minimum of 1 can push the total over 100, so
        // the correction may also be negative: {1, 1, 1, 997} gives 1, 1, 1 and 99, and the 99
        // drops to 97.
        values[size_t(i)] = std::max(int32_t(float(values[size_t(i)]) * scale), 1);
        total += values[size_t(i)];
        last = i;
    }
    if (last >= 0) values[size_t(last)] += 100 - total;
}

int32_t TrainingDummyCodeFor(int32_t battleMode, int32_t playKind, int32_t dummyKind)
{
    if (!((battleMode == 0 && playKind == 1) || battleMode == 3)) return 0;
    switch (dummyKind) {
    case 1: return 11;
    case 2: return 10;
    case 3: return 21;
    case 4: return 20;
    case 5: return 2;
    case 6: return 30;
    case 7: return 130;
    case 10: return kDummyCodeNoSpecialStart;
    default: return 1;
    }
}

int32_t GetTrainingDummyCode()
{
    CBattleWorld& w = Battle();
    const int32_t mode = w.status.battleMode;
    const int32_t kind = GetTrainingSetting().words[TRAINING_SETTING::kDummyControl];
    w.g.DummyCode = TrainingDummyCodeFor(mode, w.status.playKind, kind);
    w.g.DummyCodeValid = 1;
    // Every training kind has a non-zero code, so 0 here can only mean that the battle is not in
    // training.
    if (w.g.DummyCode != 0) return w.g.DummyCode;
    return IsTutorialOrSkillTraining() ? 0 : 1;
}

int32_t RoundTimeIndex(int32_t battleMode, int32_t playKind, int32_t timeSetting)
{
    if ((battleMode == 0 && playKind == 1) || battleMode == 3 || battleMode == 4 || battleMode == 5) return 4;
    if (timeSetting < 0) return -1;
    // A setting of 4 or more ends at index 4, which RoundTimerFrames turns into no limit.
    return std::min(timeSetting, 4);
}

int32_t RoundTimerFrames(int32_t index, int32_t current)
{
    static constexpr int32_t kSeconds[4] = {45, 80, 99, 120};
    if (index == 4) return -1;
    // Index 0 gives 45 * 60 - 1 = 2699 frames. Any index outside 0-4 keeps the current timer.
    if (index >= 0 && index < 4) return kSeconds[index] * 60 - 1;
    return current;
}

int32_t SurvivalOpponentHp(uint32_t stageCount, int32_t hp, int32_t maxHp)
{
    // The higher threshold must come first, because 40 stages also pass the test for 20.
    if (stageCount >= 40) return std::max(maxHp, 0);
    if (stageCount >= 20) return std::max(maxHp >> 1, 0);
    return hp;
}

int32_t SurvivalCarriedHp(int32_t carriedHp, int32_t maxHp) { return std::max(std::min(carriedHp, maxHp), 0); }

void ApplySurvivalHp()
{
    CBattleWorld& w = Battle();
    if (w.status.battleMode != 0 || w.status.playKind != 4) return;
    // Masking keeps the side at 0 or 1, so that local ^ 1 below is the opponent.
    const int32_t local = w.status.localSide & 1;
    BATTLE_PC_INFO& info = GetPcInfo(local);
    const uint32_t stages = uint32_t(info.survivalWins);
    // Each side's first fighter is the one in the side's slot.
    PLAYER_DATA& own = w.Player(local);
    if (own.inUse) {
        if (stages != 0) {
            own.recoverableHealth = info.survivalWord1;
            // The carried hit points are limited by this fighter's own maximum, while the
            // recoverable part returns as it was recorded.
            own.health = SurvivalCarriedHp(info.survivalWord2, GetMaxHp(own));
        } else {
            info.survivalWord1 = own.recoverableHealth;
            info.survivalWord2 = own.health;
        }
    }
    PLAYER_DATA& other = w.Player(local ^ 1);
    if (other.inUse) other.health = SurvivalOpponentHp(stages, other.health, GetMaxHp(other));
}

int32_t GetCharaShakeOffset(uint8_t shake, uint8_t facing)
{
    if ((shake & 1) == 0) return 0;
    // For facing 1, a shake of 3 gives 4 and a shake of 41 gives 20; an even value such as 8 has
    // already returned 0.
    const int32_t offset = std::clamp(int32_t(shake), 4, 20);
    return facing == 1 ? offset : -offset;
}

bool IsObjectDrawn(const OBJECT_DRAW_TEST& o)
{
    if (o.firstTextEmpty && !o.secondTextEmpty) return false;
    if (o.flags & kObjectHidden) return false;
    if (o.effect) {
        if ((o.flags & kObjectHiddenWhileDimmed) && o.cutInDimLevel >= 1.0f) return false;
        // While a focus is active, an effect with this flag is decided here by its side and the
        // focus kind. Effects without the flag are drawn.
        if (o.cutInFocusActive && (o.flags & kObjectFocusedSideOnly)) {
            return o.focusedSide != -1 && o.focusedSide == o.side &&
                   (!(o.flags & kObjectHiddenForFocusKind1) || o.focusKind != 1);
        }
        return true;
    }
    // Objects that are not effects skip the dimming and focus rules; after the general checks only
    // this state bit hides them.
    return (o.rootStateFlags & 2u) == 0;
}

void AddUnownedSlowMotion(uint16_t frames)
{
    if (frames == 0) return;
    SLOW_MOTION_ENTRY entry;
    // An owner of -1 ties the entry to no object.
    entry.owner = -1;
    entry.time = frames;
    entry.power = 4000;
    Battle().slowMotion.Add(entry, 0);
}
