/*
 * Keeps the stage picture's bloom and anti-aliasing settings in file-wide state until the next
 * apply or setter call. Applying a stage list entry sends its switches and float values through
 * the setters, which force the floats into range, so code reading them can rely on those ranges.
 * The bloom texture size is the exception and is stored just as the entry gives it.
 */
#include "code/btlbg/stagepost.h"

#include <algorithm>
#include <cmath>

#include "code/btlbg/stagelist.h"

namespace {

StageBloomSettings StagePostBloom;
bool FxaaEnabled = false;
float FxaaThreshold = 0.0f;
float FxaaLerp = 0.0f;

// Out-of-range and NaN values from a stage file both land inside the range.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

// Entry n - 1 belongs to radius step n, so order and length must agree with the 1..10 clamp in
// GetBloomTechnique.
constexpr const char* kBloomTechniques[] = {"bloom1_1", "bloom2_2", "bloom3_3", "bloom4_4", "bloom5_5",
                                            "bloom6_6", "bloom7_7", "bloom8_8", "bloom9_9", "bloom10_10"};

}  // namespace

void ApplyStageBloomSettings(const STAGE_LIST_ENTRY& entry)
{
    SetBloomEnabled(entry.bloomEnable != 0);
    SetBloomBrightness(entry.bloomBrightness);
    SetBloomPower(entry.bloomPower);
    SetBloomBiasR(entry.bloomBiasR);
    SetBloomBiasG(entry.bloomBiasG);
    SetBloomBiasB(entry.bloomBiasB);
    SetBloomBlurRadius(entry.bloomBlurRadius);
    SetBloomAlpha(entry.bloomAlpha);
    StagePostBloom.textureSize = entry.bloomTextureSize;
}

void ApplyStageFxaaSettings(const STAGE_LIST_ENTRY& entry)
{
    SetFxaaEnabled(entry.fxaaEnable != 0);
    SetFxaaThreshold(entry.fxaaThreshold);
    SetFxaaLerp(entry.fxaaLerp);
}

bool IsBloomEnabled() { return StagePostBloom.enabled; }
void SetBloomEnabled(bool enabled) { StagePostBloom.enabled = enabled; }
void SetBloomBrightness(float value) { StagePostBloom.brightness = Clamp(value, 0.0f, 2.0f); }
// The lower bound is above zero, so a power of 0 or NaN in a stage file becomes 0.1.
void SetBloomPower(float value) { StagePostBloom.power = Clamp(value, 0.1f, 5.0f); }
void SetBloomBiasR(float value) { StagePostBloom.biasR = Clamp(value, 0.0f, 5.0f); }
void SetBloomBiasG(float value) { StagePostBloom.biasG = Clamp(value, 0.0f, 5.0f); }
void SetBloomBiasB(float value) { StagePostBloom.biasB = Clamp(value, 0.0f, 5.0f); }
void SetBloomBlurRadius(float value) { StagePostBloom.blurRadius = Clamp(value, 0.0f, 10.0f); }
void SetBloomAlpha(float value) { StagePostBloom.alpha = Clamp(value, 0.0f, 1.0f); }

const char* GetBloomTechnique()
{
    // The default radius of 0 takes this path.
    if (!(StagePostBloom.blurRadius > 0.1f)) return "bloom";
    // Rounding up turns 0.5 into bloom1_1, 2.3 into bloom3_3 and 10 into bloom10_10.
    const int n = std::clamp(static_cast<int>(std::ceil(StagePostBloom.blurRadius)), 1, 10);
    return kBloomTechniques[n - 1];
}

int32_t GetBloomRequestedSize() { return StagePostBloom.textureSize; }
// Refers to the live settings, so a held reference shows later setter changes.
const StageBloomSettings& GetStageBloomSettings() { return StagePostBloom; }

bool IsFxaaEnabled() { return FxaaEnabled; }
void SetFxaaEnabled(bool enabled) { FxaaEnabled = enabled; }
// A negative or NaN threshold is stored as 0 and one above 1 as 1; the lerp follows the same rule.
void SetFxaaThreshold(float value) { FxaaThreshold = Clamp(value, 0.0f, 1.0f); }
void SetFxaaLerp(float value) { FxaaLerp = Clamp(value, 0.0f, 1.0f); }
float GetFxaaThreshold() { return FxaaThreshold; }
float GetFxaaLerp() { return FxaaLerp; }
