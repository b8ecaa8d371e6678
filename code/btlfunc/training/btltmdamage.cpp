/*
 * Turns successive hit summaries into three lines of damage figures and lays them out as
 * positioned texts. Update copies a summary only when one of its two counters has moved, then
 * weighs the combo against the best so far; Texts formats the stored values and Draw passes them
 * to the caller's sink. The two counter marks outlive a clear, so a summary already taken in is
 * not read again.
 */
#include "code/btlfunc/training/btltmdamage.h"

#include <algorithm>
#include <cstdio>

void CBtlTM_DamageDisp::Clear()
{
    comboDamageSeen = comboBaseSeen = 0;
    lastDamage = lastBaseDamage = 0;
    bestDamage = bestBaseDamage = 0;
    comboDamage = comboBaseDamage = 0;
    lastGauge = comboGauge = bestGauge = 0;
    lastCorrection = comboCorrection = bestCorrection = 0;
}

void CBtlTM_DamageDisp::Update(const DAMAGE_PANEL_SOURCE& s)
{
    // comboMark starts at -1, so a first summary with both counters at 0 is still taken in.
    if (s.hitCounter != hitMark || s.secondCounter != comboMark) {
        comboMark = s.secondCounter;
        lastGauge = std::min(s.lastGauge, kValueCap);
        comboGauge = std::min(s.comboGauge, kValueCap);
        lastDamage = s.lastDamage;  // the last hit shows its true value
        lastBaseDamage = s.lastBaseDamage;
        hitMark = s.hitCounter;
        comboBaseDamage = std::min(s.comboBaseDamage, kValueCap);
        comboDamage = std::min(s.comboDamage, kValueCap);
        lastCorrection = std::min(s.lastCorrection, kCorrectionCap);
        comboCorrection = std::min(s.comboCorrection, kCorrectionCap);
        // The base damage is kept from the moment the combo damage last changed; a later change of
        // the base alone does not reach the best line.
        if (s.comboDamage != comboDamageSeen) {
            comboDamageSeen = s.comboDamage;
            comboBaseSeen = s.comboBaseDamage;
        }
        if (bestDamage < comboDamageSeen || (bestDamage == comboDamageSeen && bestGauge < comboGauge)) {
            bestBaseDamage = std::min(comboBaseSeen, kValueCap);
            bestGauge = comboGauge;
            bestCorrection = comboCorrection;
            bestDamage = std::min(comboDamageSeen, kValueCap);
        }
    }
    // Comes after the refresh, so a hit taken in during the same call is wiped too, while its
    // counters stay marked.
    if (clearRequest && s.comboActive == 0) {
        clearRequest = 0;
        Clear();
    }
}

std::string FormatGaugeValue(int32_t value)
{
    if (value == 0) return "    0";
    char text[32];
    // Cuts rather than rounds: 12599 gives 1 and 2599 / 100 = 25, so 1.25.
    std::snprintf(text, sizeof text, " %d.%02d", value / 10000, value % 10000 / 100);
    return text;
}

std::vector<CBtlTM_DamageDisp::Text> CBtlTM_DamageDisp::Texts() const
{
    std::vector<Text> out;
    const int32_t lines[3][4] = {{lastDamage, lastBaseDamage, lastGauge, lastCorrection},
                                 {comboDamage, comboBaseDamage, comboGauge, comboCorrection},
                                 {bestDamage, bestBaseDamage, bestGauge, bestCorrection}};
    for (int i = 0; i < 3; ++i) {
        const int32_t y = 150 + 24 * i;
        char text[32];
        std::snprintf(text, sizeof text, "%8d", lines[i][0]);
        out.push_back({644, y, text});
        std::snprintf(text, sizeof text, "(%5d)", lines[i][1]);
        out.push_back({714, y, text});
        out.push_back({761, y, FormatGaugeValue(lines[i][2])});
        std::snprintf(text, sizeof text, "%4d%%", lines[i][3]);
        out.push_back({818, y, text});
    }
    return out;
}

void CBtlTM_DamageDisp::Draw(bool cockpitShown, const std::function<void(const Text&)>& sink) const
{
    // A null ownerHidden counts as not hidden.
    if ((ownerHidden && *ownerHidden) || !visible || !cockpitShown || !sink) return;
    for (const Text& t : Texts()) sink(t);
}
