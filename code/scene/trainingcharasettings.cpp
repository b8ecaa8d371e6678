/*
 * Copies the stored training choices into the shared battle and character select state: both
 * sides' characters first, then the stage and the music. Unset choices leave that state alone,
 * while the versus screen's entry words are reset on each call.
 */
#include "code/scene/trainingcharasettings.h"

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/frontend.h"
#include "code/scene_sub/bgselect.h"
#include "code/savedata/trainingsetting.h"

void ApplyTrainingCharaSettings()
{
    using W = TRAINING_SETTING;
    TRAINING_SETTING& set = GetTrainingSetting();
    const int local = Battle().status.localSide & 1;
    bool otherChanged = false;
    for (const int side : {local, 1 - local}) {
        // Choices are stored by side number, not as local and other: with local side 1 the loop
        // reads kCharaChoice1 first, then kCharaChoice0.
        const int32_t choice = set[side == 0 ? W::kCharaChoice0 : W::kCharaChoice1];
        BATTLE_PC_INFO& info = GetPcInfo(side);
        // A negative choice keeps the side's character.
        if (choice < 0 || choice == info.chara) continue;
        info.chara = choice;
        GetPlayerSelect(side).chara = choice;
        if (side != local) otherChanged = true;
    }
    // The recovery moves name commands of the dummy's character.
    if (otherChanged) {
        for (size_t i = 0; i < 5; ++i) set.words[W::kRecoveryMoves + i] = 0;
    }
    if (set[W::kStageChoice] > 0 && StageListEntryExists(set[W::kStageChoice])) {
        CharaSelectChosenStage() = set[W::kStageChoice];
        SetBattleStageIndex(set[W::kStageChoice]);
    }
    if (set[W::kMusicChoice] > 0) CurrentBgmSelection() = set[W::kMusicChoice];
    GetVsScreenEntryWords() = VsScreenEntryWords{};
}
