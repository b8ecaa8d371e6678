// The stage picture's post effects settings: bloom (brightness, power, colour bias, blur radius,
// opacity) and the light anti-aliasing pass, taken from the stage list entry with every value
// held inside its range.
#pragma once

#include <cstdint>

struct STAGE_LIST_ENTRY;

void ApplyStageBloomSettings(const STAGE_LIST_ENTRY& entry);
void ApplyStageFxaaSettings(const STAGE_LIST_ENTRY& entry);

bool IsBloomEnabled();
void SetBloomEnabled(bool enabled);
void SetBloomBrightness(float value);  // 0..2
void SetBloomPower(float value);       // 0.1..5
void SetBloomBiasR(float value);       // 0..5
void SetBloomBiasG(float value);
void SetBloomBiasB(float value);
void SetBloomBlurRadius(float value);  // 0..10
void SetBloomAlpha(float value);       // 0..1
// The bloom technique of the blur radius: "bloom" up to 0.1, else "bloomN_N" with N the radius
// rounded up.
const char* GetBloomTechnique();
// The bloom texture's side length asked by the stage (the texture itself belongs to the stage
// drawing).
int32_t GetBloomRequestedSize();

struct StageBloomSettings {
    bool enabled = false;
    float brightness = 1.0f;
    float power = 1.0f;
    float biasR = 1.0f, biasG = 1.0f, biasB = 1.0f;
    float blurRadius = 0.0f;
    float alpha = 0.0f;
    int32_t textureSize = 0;
};
const StageBloomSettings& GetStageBloomSettings();

bool IsFxaaEnabled();
void SetFxaaEnabled(bool enabled);
void SetFxaaThreshold(float value);  // 0..1
void SetFxaaLerp(float value);       // 0..1
float GetFxaaThreshold();
float GetFxaaLerp();
