#include "code/scene/gamemode/presetselections.h"

#include <vector>

#include "code/loadcharaset/btlcharatbl.h"

namespace {
PresetSelections g_preset;

int32_t* PresetWord(int32_t index)
{
    switch (index) {
    case 0: case 1: return &g_preset.chara[index];
    case 2: case 3: return &g_preset.color[index - 2];
    case 4: return &g_preset.stage;
    case 5: return &g_preset.bgm;
    default: return nullptr;
    }
}
}  // namespace

PresetSelections& GetPresetSelections()
{
    return g_preset;
}

void PresetDefaultSelections()
{
    g_preset.autoDecided = 1;
    const std::vector<int32_t>& defaults = GetBtlCharaTable().GetDefaults();
    for (size_t side = 0; side < 2; ++side) {
        if (g_preset.chara[side] >= 0) continue;
        g_preset.chara[side] = side < defaults.size() ? defaults[side] : 0;
        g_preset.color[side] = 0;
    }
}

void ClearPresetActive()
{
    g_preset.autoDecided = 0;
}

bool IsPresetActive()
{
    return g_preset.autoDecided != 0;
}

int32_t GetPresetWord(int32_t index)
{
    const int32_t* word = PresetWord(index);
    return word != nullptr ? *word : 0;
}

void SetPresetWord(int32_t index, int32_t value)
{
    if (int32_t* word = PresetWord(index)) *word = value;
}
