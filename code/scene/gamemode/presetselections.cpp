/*
 * Holds the one shared preset and passes it on in two steps: the defaults fill sides that have no
 * character, then the apply step copies characters, colours, stage and music to the records used
 * afterwards. Colours and the active flag live in the character select's work, so resetting the
 * preset alone does not touch them.
 */
#include "code/scene/gamemode/presetselections.h"

#include <vector>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene_sub/bgselect.h"

namespace {
PresetSelections g_preset;
}  // namespace

PresetSelections& GetPresetSelections()
{
    return g_preset;
}

void PresetDefaultSelections()
{
    CSelSceneWork& work = GetCharaSelectWork();
    work.autoDecided = 1;
    const std::vector<int32_t>& defaults = GetBtlCharaTable().GetDefaults();
    for (size_t side = 0; side < 2; ++side) {
        // Skipping the side also skips the colour reset, so a preset character keeps its colour.
        if (g_preset.chara[side] >= 0) continue;
        g_preset.chara[side] = side < defaults.size() ? defaults[side] : 0;
        work.presetColor[side] = 0;
    }
}

void ClearPresetActive()
{
    GetCharaSelectWork().autoDecided = 0;
}

bool IsPresetActive()
{
    return GetCharaSelectWork().autoDecided != 0;
}

int32_t ApplyPresetSelections()
{
    const CSelSceneWork& work = GetCharaSelectWork();
    for (int32_t side = 0; side < 2; ++side) {
        CSelSideState& s = GetCharaSelectSide(side);
        // Copied unchecked, so a side still at -1 passes on -1 unless the defaults were filled in
        // first.
        s.chara = g_preset.chara[side];
        s.color = work.presetColor[size_t(side)];
    }
    SetBattleStageIndex(g_preset.stage);
    // The music the versus screen opens: a chosen track, or the stage's own for -1.
    GetLocalPcInfo().selectedMusic = g_preset.bgm;
    CurrentBgmSelection() = g_preset.bgm > 0 ? g_preset.bgm : 0;
    return g_preset.bgm;
}
