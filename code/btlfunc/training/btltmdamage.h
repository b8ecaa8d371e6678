// The training damage panel: three lines about the local side's attacks (the last hit, the running
// combo and the best combo so far), each with damage, base damage, special gauge gained and
// correction percentage. It follows the local side's hit summary: a new hit or a new counted hit
// refreshes the lines, a better combo replaces the best line, and a clear request waits for the
// running combo to end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The hit summary fields the panel reads (gauge values in 1/10000 of a bar).
struct DAMAGE_PANEL_SOURCE {
    int32_t comboActive = 0;
    int32_t hitCounter = 0;
    int32_t secondCounter = 0;
    int32_t comboDamage = 0;
    int32_t comboBaseDamage = 0;
    int32_t comboGauge = 0;
    int32_t comboCorrection = 100;
    int32_t lastDamage = 0;
    int32_t lastBaseDamage = 0;
    int32_t lastGauge = 0;
    int32_t lastCorrection = 100;
};

class CBtlTM_DamageDisp {
public:
    static constexpr int32_t kValueCap = 99999;
    static constexpr int32_t kCorrectionCap = 100;

    int32_t kind = 1;
    int32_t visible = 0;
    int32_t hitMark = 0;
    int32_t comboDamageSeen = 0;
    int32_t comboBaseSeen = 0;
    int32_t lastDamage = 0;
    int32_t lastBaseDamage = 0;
    int32_t bestDamage = 0;
    int32_t bestBaseDamage = 0;
    int32_t comboDamage = 0;
    int32_t comboBaseDamage = 0;
    int32_t comboMark = -1;
    int32_t lastGauge = 0;
    int32_t comboGauge = 0;
    int32_t bestGauge = 0;
    int32_t lastCorrection = 0;
    int32_t comboCorrection = 0;
    int32_t bestCorrection = 0;
    uint8_t clearRequest = 0;
    const int32_t* ownerHidden = nullptr;  // the training object's hidden word

    // Every value from the combo damage seen up to the clear request becomes 0.
    void Clear();
    // One frame: the caller skips it while the battle is paused or network-stopped.
    void Update(const DAMAGE_PANEL_SOURCE& summary);

    // One text of the panel: right-aligned at x, on line y offset (0, 24, 48 above the font's
    // centring base).
    struct Text {
        int32_t x, lineY;
        std::string text;
    };
    // The twelve texts of the three lines, in drawing order.
    [[nodiscard]] std::vector<Text> Texts() const;
    // Draws through `sink` when the owner is not hidden, the panel is visible and the cockpit is
    // shown (the caller's `cockpitShown`).
    void Draw(bool cockpitShown, const std::function<void(const Text&)>& sink) const;
};

// "    0" for 0, else " %d.%02d" of value / 10000 and value % 10000 / 100.
std::string FormatGaugeValue(int32_t value);
