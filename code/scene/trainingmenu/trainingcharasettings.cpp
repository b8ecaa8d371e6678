#include "code/scene/trainingmenu/trainingcharasettings.h"

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene_sub/bgselect.h"
#include "code/savedata/trainingsetting.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/playerresult/playerunlocks.h"
#include "code/scene_sub/coloredit.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {
// Colours 10 to 41 are unlocked per character; below 10 and from the custom colours up are open.
constexpr int32_t kFirstUnlockColor = 10;
}  // namespace

void SetPlayerColor(int32_t side, int32_t color, int32_t adjust, int32_t checkUnlock)
{
    side &= 1;
    CSelSideState& sel = GetCharaSelectSide(side);
    BATTLE_PC_INFO& info = GetPcInfo(side);
    if (color < 0) color = sel.color;
    if (checkUnlock != 0) {
        const int32_t chara = info.chara;
        const bool open = color < kFirstUnlockColor || color >= kFirstCustomColor;
        const bool unlocked = chara >= 0 && color >= kFirstUnlockColor && color < kFirstCustomColor &&
                              (GetCharaColorMask(chara) >> (color - kFirstUnlockColor) & 1u) != 0;
        if (!open && !unlocked) color = GetSideFavouriteColor(side, chara);
    }
    color = SanitizeColor(color);
    if (adjust != 0) color = ResolveColorClash(side, color);
    sel.color = color;
    GetPlayerSelect(side).color = color;
    info.color = color;
}

void ApplyTrainingCharaSettings()
{
    using W = TRAINING_SETTING;
    TRAINING_SETTING& set = GetTrainingSetting();
    const int local = Battle().status.localSide & 1;
    bool otherChanged = false;
    for (const int side : {local, 1 - local}) {
        const int32_t choice = set[side == 0 ? W::kCharaChoice0 : W::kCharaChoice1];
        BATTLE_PC_INFO& info = GetPcInfo(side);
        const bool changed = choice >= 0 && choice != info.chara;
        if (changed) {
            info.chara = choice;
            GetPlayerSelect(side).chara = choice;
            GetCharaSelectSide(side).chara = choice;
            if (side != local) otherChanged = true;
        }
        // The local side keeps its colour while its character stays; otherwise the side's current
        // colour stands when the character may wear it, else the side's saved colour for it.
        int32_t color = info.color;
        if (side != local || changed) {
            if (!IsColorSelectableForSide(side, info.chara, color)) color = GetSideFavouriteColor(side, info.chara);
        }
        SetPlayerColor(side, color, 1, 1);
    }
    // The recovery moves name commands of the dummy's character.
    if (otherChanged) {
        for (size_t i = 0; i < 5; ++i) set.words[W::kRecoveryMoves + i] = 0;
    }
    if (set[W::kStageChoice] > 0 && StageListEntryExists(set[W::kStageChoice])) {
        CharaSelectChosenStage() = set[W::kStageChoice];
        SetBattleStageIndex(set[W::kStageChoice]);
    }
    // Arcade training keeps the practice pairing in the local record's clock words, so the next
    // battle of the run (after a challenger or a return) starts with it: the character, its colour,
    // the opponent and the stage.
    const BTL_STATUS& status = Battle().status;
    if (status.battleMode == 0 && status.playKind == 1) {
        BATTLE_PC_INFO& own = GetPcInfo(local);
        auto& w = own.acTraining.words;
        w[2] = own.chara;
        w[3] = own.color;
        w[4] = GetPcInfo(1 - local).chara;
        w[5] = set[W::kStageChoice];
    }
    // The random music choice (0) draws a track from the stage and music panel's list for this
    // battle; the setting stays random for the next one.
    const int32_t music = set[W::kMusicChoice] == 0 ? GetBgSelect().DrawRandomBgm() : set[W::kMusicChoice];
    if (music > 0) {
        CurrentBgmSelection() = music;
        GetPcInfo(local).selectedMusic = music;
    }
    GetVsScreenEntryWords() = VsScreenEntryWords{};
}
